#include <gtest/gtest.h>

#include <cwchar>
#include <set>

#include "common/TextConv.h"
#include "engine/fat32/ShortName.h"

using namespace fat32;

namespace {

std::vector<std::string> Assign(const std::vector<DirectoryItemName>& items) {
    std::vector<std::string> texts;
    for (const ShortNameField& field : AssignShortNames(items))
        texts.push_back(ShortNameText(field));
    return texts;
}

std::string ShortFor(const std::wstring& longName) { return Assign({{longName, L""}})[0]; }

TEST(ShortNameTest, GeneratedForOneLongName) {
    const struct {
        const char* why;
        const wchar_t* longName;
        const char* shortName;
    } kCases[] = {
        {"valid 8.3 in lower case is only upper-cased", L"readme.txt", "README.TXT"},
        {"valid 8.3 without extension", L"Makefile", "MAKEFILE"},
        {"valid 8.3 with a tilde of its own", L"foo~1.txt", "FOO~1.TXT"},
        {"eight and three", L"Makefile.am", "MAKEFILE.AM"},
        {"a single character", L"a", "A"},
        {"long basis cut to six", L"verylongname.html", "VERYLO~1.HTM"},
        {"nine characters, no extension", L"abcdefghi", "ABCDEF~1"},
        {"digits", L"12345678.1234", "123456~1.123"},
        {"long extension cut to three", L"name.longext", "NAME~1.LON"},
        {"a leading dot is dropped, not an extension", L".bashrc", "BASHRC~1"},
        {"several leading dots", L"..hidden.txt", "HIDDEN~1.TXT"},
        {"spaces dropped", L"foo bar.txt", "FOOBAR~1.TXT"},
        {"spaces then a dot", L"   .txt", "TXT~1"},
        {"inner dots dropped, last dot separates", L"a.b.c", "AB~1.C"},
        {"a trailing dot is not valid 8.3", L"README.", "README~1"},
        {"characters only long names allow", L"x+y.txt", "X_Y~1.TXT"},
        {"brackets, semicolon, equals, comma", L"[a];b=c,d.txt", "_A__B_~1.TXT"},
        {"non-ASCII letter", L"caf\u00e9.txt", "CAF_~1.TXT"},
        {"a surrogate pair is one character", L"ab\xd83d\xde00" L"cdefg.txt", "AB_CDE~1.TXT"},
        {"control character", L"tab\tname", "TAB_NA~1"},
        {"extension with an invalid character", L"file.a+b", "FILE~1.A_B"},
        {"only dots", L"...", "_~1"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(std::string(c.shortName), ShortFor(c.longName)) << c.why;
}

TEST(ShortNameTest, TailGrowsAndCutsTheBasis) {
    std::vector<DirectoryItemName> items;
    for (int i = 0; i < 120; ++i)
        items.push_back({L"documentation part " + std::to_wstring(i) + L".txt", L""});
    std::vector<std::string> names = Assign(items);
    EXPECT_EQ("DOCUME~1.TXT", names[0]);
    EXPECT_EQ("DOCUME~9.TXT", names[8]);
    EXPECT_EQ("DOCUM~10.TXT", names[9]);
    EXPECT_EQ("DOCUM~99.TXT", names[98]);
    EXPECT_EQ("DOCU~100.TXT", names[99]);
    EXPECT_EQ("DOCU~120.TXT", names[119]);
}

TEST(ShortNameTest, CollisionsWithinOneDirectory) {
    const struct {
        const char* why;
        std::vector<DirectoryItemName> items;
        std::vector<std::string> expected;
    } kCases[] = {
        {"a DOS name further down is not given out again",
         {{L"Long File Name.txt", L""}, {L"other file.txt", L"LONGFI~1.TXT"}},
         {"LONGFI~2.TXT", "LONGFI~1.TXT"}},
        {"a valid 8.3 name taken as another item's DOS name",
         {{L"readme.txt", L""}, {L"README-old.txt", L"README.TXT"}},
         {"README~1.TXT", "README.TXT"}},
        {"a generated name never equals another item's 8.3 long name",
         {{L"longfile name.txt", L""}, {L"longfi~1.txt", L""}},
         {"LONGFI~2.TXT", "LONGFI~1.TXT"}},
        {"nor another item's 8.3 long name beside its own DOS name",
         {{L"longfile name.txt", L""}, {L"longfi~1.txt", L"LONGFI~3.TXT"}},
         {"LONGFI~2.TXT", "LONGFI~3.TXT"}},
        {"names that differ only in case (POSIX-style directory)",
         {{L"a.txt", L""}, {L"A.TXT", L""}},
         {"A.TXT", "A~1.TXT"}},
        {"same basis, different extension: both ~1",
         {{L"program files.txt", L""}, {L"program files.doc", L""}},
         {"PROGRA~1.TXT", "PROGRA~1.DOC"}},
        {"DOS names are kept even when they look generated",
         {{L"", L"AUTOEXEC.BAT"}, {L"Program Files", L"PROGRA~2"}, {L"Program Data", L""}},
         {"AUTOEXEC.BAT", "PROGRA~2", "PROGRA~1"}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, Assign(c.items)) << c.why;
}

TEST(ShortNameTest, ManySimilarNamesStayUnique) {
    // 20000 names on one basis, two of them with DOS names in the middle of
    // the ~N range: the generated ones skip those and end at ~20000.
    std::vector<DirectoryItemName> items;
    for (int i = 0; i < 20000; ++i)
        items.push_back({L"Report draft " + std::to_wstring(i) + L".pdf", L""});
    items[7000].dosName = L"REPORT~3.PDF";
    items[9000].dosName = L"REPO~500.PDF";
    std::vector<ShortNameField> fields = AssignShortNames(items);
    std::set<ShortNameField> distinct(fields.begin(), fields.end());
    EXPECT_EQ(items.size(), distinct.size());
    EXPECT_EQ("REPORT~4.PDF", ShortNameText(fields[2]));
    EXPECT_EQ("RE~20000.PDF", ShortNameText(fields.back()));
}

TEST(ShortNameTest, FieldFromDosName) {
    const struct {
        const wchar_t* dosName;
        const char* field;
    } kCases[] = {
        {L"README.TXT", "README  TXT"},
        {L"readme.txt", "README  TXT"},
        {L"MAKEFILE", "MAKEFILE   "},
        {L"A.B", "A       B  "},
        {L"LONGNA~1.HTM", "LONGNA~1HTM"},
        {L"ABCDEFGHIJ.TEXT", "ABCDEFGHTEX"},  // cut to the fields, never past them
        {L"A.B.C", "A.B     C  "},             // the last dot separates
    };
    for (const auto& c : kCases) {
        ShortNameField field = ShortNameFromDosName(c.dosName, std::wcslen(c.dosName));
        EXPECT_EQ(std::string(c.field), std::string(field.begin(), field.end()));
    }
}

// A name whose first byte in the narrow character set is E5 would read as a
// deleted entry; it is stored as 05.
TEST(ShortNameTest, FirstByteE5IsEscaped) {
    for (const wchar_t* candidate : {L"\u00e5.TXT", L"\u5000.TXT"}) {
        std::string narrow = WideToAnsi(candidate);
        if (narrow.empty() || static_cast<uint8_t>(narrow[0]) != 0xE5)
            continue;
        ShortNameField field = ShortNameFromDosName(candidate, std::wcslen(candidate));
        // In a Latin code page E5 is a lower-case letter and upper-cases to C5.
        EXPECT_TRUE(field[0] == 0x05 || (candidate[0] == L'\u00e5' && field[0] == 0xC5))
            << "first byte " << int(field[0]);
        EXPECT_EQ('T', field[8]);
        return;
    }
    GTEST_SKIP() << "no character of this code page starts with byte E5";
}

}  // namespace
