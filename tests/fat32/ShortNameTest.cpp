/*
 * Checks how long names and DOS names become FAT 8.3 short names: how a name is generated, how
 * clashes inside one directory are settled, and which bytes end up in the stored field. The
 * generation tests pass pairs of long name and DOS name to AssignShortNames and compare the texts
 * ShortNameText makes of the results, while the field tests call DosNameField and look at the raw
 * bytes. The selected OEM code page outlives a test, so the tests that switch to 932 select 437
 * again at their end.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <set>

#include "common/TextConv.h"
#include "engine/fat32/OemCodePage.h"
#include "engine/fat32/ShortName.h"

using namespace fat32;

namespace {

// All items of one call share a directory, so their names are made unique against each other. The
// texts come back in the order of the items, which is what lets the tables compare by position.
std::vector<std::string> Assign(const std::vector<DirectoryItemName>& items) {
    std::vector<std::string> texts;
    for (const ShortNameField& field : AssignShortNames(items))
        texts.push_back(ShortNameText(field));
    return texts;
}

// The empty DOS name means the item has only its long name. It is alone in its directory, so a ~1
// in the result comes from the form of the name itself and not from a clash.
std::string ShortFor(const std::wstring& longName) { return Assign({{longName, L""}})[0]; }

// Selects a code page and checks that it is the one in use: the Windows
// build always uses the system's OEM code page, whatever is asked.
bool UseCodePage(uint32_t codePage) {
    // Each probe is a character whose bytes tell the code page apart: U+00C4 is 8E in 437, and
    // U+65E5 is 93 FA in 932.
    const struct {
        uint32_t codePage;
        uint32_t probe;
        const char* bytes;
    } kProbes[] = {{437, 0xC4, "\x8e"}, {932, 0x65E5, "\x93\xfa"}};
    std::string bytes;
    // The selection has to come first, because the probe is converted in whatever code page is
    // then in use.
    for (const auto& p : kProbes)
        if (p.codePage == codePage)
            return SelectOemCodePage(codePage) && OemBytesOf(p.probe, &bytes) && bytes == p.bytes;
    // A code page without a probe cannot be confirmed, so it counts as not available.
    return false;
}

TEST(ShortNameTest, GeneratedForOneLongName) {
    if (!UseCodePage(437))
        GTEST_SKIP() << "code page 437 is not the OEM code page here";
    // A name that is valid 8.3 is kept, but one that had a character dropped, replaced or cut gets
    // a tail even if the rest would fit. In 12345678.1234 the base fits and the extension does
    // not, so both are cut: 123456~1.123. In [a];b=c,d the five special characters become
    // underscores, giving _A__B_C_D, of which six are kept. A name of dots alone leaves an empty
    // base, and an underscore takes its place.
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
        {"a letter beyond ASCII in the OEM code page", L"caf\u00e9 au lait.txt", "CAF\x90" "AU~1.TXT"},
        {"valid 8.3 in the OEM code page", L"caf\u00e9.txt", "CAF\x90.TXT"},
        {"a letter the OEM code page lacks", L"caf\u0107.txt", "CAF_~1.TXT"},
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
    // All 120 names share the basis DOCUME, so item i gets number i + 1. Base and tail together
    // stay at eight characters: each further digit costs the basis one letter, from DOCUME~9 to
    // DOCUM~10 to DOCU~100. The checks sit on both sides of those two steps.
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
    // Names that are already fixed, DOS names and valid 8.3 long names, are set aside before any
    // name is generated, so the order of the items does not matter to them. The long name
    // longfi~1.txt blocks LONGFI~1.TXT even when its item is stored as LONGFI~3.TXT; otherwise one
    // name would match two items. Base and extension count together, which is why PROGRA~1.TXT and
    // PROGRA~1.DOC can both exist.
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
    // Both DOS names are exactly what the numbers 3 and 500 would produce on this basis, so those
    // two numbers are lost to the generated names.
    items[7000].dosName = L"REPORT~3.PDF";
    items[9000].dosName = L"REPO~500.PDF";
    std::vector<ShortNameField> fields = AssignShortNames(items);
    // The set compares whole fields, so a single duplicate would make it smaller than the list of
    // items.
    std::set<ShortNameField> distinct(fields.begin(), fields.end());
    EXPECT_EQ(items.size(), distinct.size());
    // The third item would have been ~3, which item 7000 holds.
    EXPECT_EQ("REPORT~4.PDF", ShortNameText(fields[2]));
    // 19998 names are generated from the numbers 1 to 20000 without 3 and 500, so the last one
    // gets 20000. Its tail takes six characters and leaves two for the basis.
    EXPECT_EQ("RE~20000.PDF", ShortNameText(fields.back()));
}

TEST(ShortNameTest, FieldFromDosName) {
    ASSERT_TRUE(SelectOemCodePage(437));
    // A field is eleven bytes, the base padded with spaces to eight and the extension to three,
    // and the dot is not stored: A.B becomes A, seven spaces, B, two spaces.
    const struct {
        const wchar_t* dosName;
        const char* field;  // null: not a short name as it stands
    } kCases[] = {
        {L"README.TXT", "README  TXT"},
        {L"readme.txt", "README  TXT"},
        {L"MAKEFILE", "MAKEFILE   "},
        {L"A.B", "A       B  "},
        {L"LONGNA~1.HTM", "LONGNA~1HTM"},
        {L"ABCDEFGHIJ.TEXT", nullptr},  // longer than its fields
        {L"A.B.C", nullptr},            // a dot in the base
        {L"A+B.TXT", nullptr},          // a character short names cannot hold
        {L".TXT", nullptr},             // no base
        {L"README.", nullptr},          // a dot without an extension
    };
    for (const auto& c : kCases) {
        ShortNameField field;
        const bool fits = DosNameField(c.dosName, std::wcslen(c.dosName), &field);
        EXPECT_EQ(c.field != nullptr, fits) << ShortNameText(field);
        // The bytes are compared only when a field was expected and one was made; a null c.field
        // cannot be turned into a string.
        if (c.field && fits) {
            EXPECT_EQ(std::string(c.field), std::string(field.begin(), field.end()));
        }
    }
}

// Short names hold OEM code page bytes, one character at a time, upper-cased
// first: FAT drivers read them in that code page, never as UTF-8.
TEST(ShortNameTest, DosNamesInTheOemCodePage) {
    // The rows use both code pages, so both must be there. Asking for 437 last also leaves it
    // selected.
    if (!UseCodePage(932) || !UseCodePage(437))
        GTEST_SKIP() << "code pages 437 and 932 are not both available here";
    // The limits count bytes, not characters: three double-byte characters take six bytes and fit,
    // five take ten and do not. Some literals are split because a digit right after \x8e would be
    // read as part of the escape.
    const struct {
        const char* why;
        uint32_t codePage;
        const wchar_t* dosName;
        const char* field;  // null: no short name as it stands
    } kCases[] = {
        {"a letter of the code page", 437, L"\u00c4RGER.TXT", "\x8eRGER   TXT"},
        {"upper-cased before conversion", 437, L"\u00e4rger.txt", "\x8eRGER   TXT"},
        {"eight characters are eight bytes", 437, L"\u00c4\u00c4\u00c4\u00c41234.TXT", "\x8e\x8e\x8e\x8e" "1234TXT"},
        {"a character the code page lacks", 437, L"\u0141\u00d3D\u0179.TXT", nullptr},
        {"a look-alike is no match", 437, L"\u263a.TXT", nullptr},
        {"double-byte characters that fit", 932, L"\u65e5\u672c\u8a9e.TXT", "\x93\xfa\x96{\x8c\xea  TXT"},
        {"five double-byte characters do not fit", 932, L"\u65e5\u672c\u8a9e\u65e5\u672c.TXT", nullptr},
    };
    for (const auto& c : kCases) {
        // Each row selects its own code page, since the conversion uses the one in force at the
        // call.
        ASSERT_TRUE(UseCodePage(c.codePage));
        ShortNameField field;
        const bool fits = DosNameField(c.dosName, std::wcslen(c.dosName), &field);
        EXPECT_EQ(c.field != nullptr, fits) << c.why;
        if (c.field && fits) {
            EXPECT_EQ(std::string(c.field), std::string(field.begin(), field.end())) << c.why;
        }
    }
    SelectOemCodePage(437);
}

TEST(ShortNameTest, UniqueNamesInTheOemCodePage) {
    if (!UseCodePage(437))
        GTEST_SKIP() << "code page 437 is not the OEM code page here";
    // In UTF-8 four letters U+00C4 would fill all eight bytes and lose the digit that tells the
    // first two names apart. When two items claim one DOS name, the first keeps it and the second
    // gets a generated one. In the fourth case 437 does hold the small U+00F3, but upper-casing
    // comes first and it lacks the capital, hence the second underscore. With no long name, the
    // basis is taken from the DOS name.
    const struct {
        const char* why;
        std::vector<DirectoryItemName> items;
        std::vector<std::string> expected;
    } kCases[] = {
        {"DOS names that UTF-8 would cut to one name",
         {{L"\u00c4\u00c4\u00c4\u00c41.TXT", L"\u00c4\u00c4\u00c4\u00c41.TXT"},
          {L"\u00c4\u00c4\u00c4\u00c42.TXT", L"\u00c4\u00c4\u00c4\u00c42.TXT"}},
         {"\x8e\x8e\x8e\x8e" "1.TXT", "\x8e\x8e\x8e\x8e" "2.TXT"}},
        {"two links of one file both paired with its DOS name",
         {{L"long name one.txt", L"LONGNA~1.TXT"}, {L"long name two.txt", L"LONGNA~1.TXT"}},
         {"LONGNA~1.TXT", "LONGNA~2.TXT"}},
        {"DOS names that meet after upper-casing",
         {{L"\u00e4x.txt", L"\u00e4X.TXT"}, {L"\u00c4x.txt", L"\u00c4X.TXT"}},
         {"\x8eX.TXT", "\x8eX~1.TXT"}},
        {"a DOS name the code page lacks gives way to a generated one",
         {{L"\u0141\u00f3d\u017a.txt", L"\u0141\u00d3D\u0179.TXT"}},
         {"__D_~1.TXT"}},
        {"an item known only by a DOS name the code page lacks",
         {{L"", L"\u0141\u00d3D\u0179.TXT"}},
         {"__D_~1.TXT"}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, Assign(c.items)) << c.why;
}

// A generated name is cut between characters, never inside one: a
// double-byte character either fits whole or is left out.
TEST(ShortNameTest, GeneratedNamesKeepWholeCharacters) {
    if (!UseCodePage(932))
        GTEST_SKIP() << "code page 932 is not available here";
    std::vector<DirectoryItemName> items;
    for (int i = 0; i < 10; ++i)
        items.push_back({L"\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb" + std::to_wstring(i) + L".txt", L""});
    const std::vector<std::string> names = Assign(items);
    EXPECT_EQ("\x93\xfa\x96{\x8c\xea~1.TXT", names[0]);  // three characters, six bytes
    // The tail ~10 leaves five bytes for the basis. Two characters use four of them, so the base
    // ends at seven bytes instead of holding half a character.
    EXPECT_EQ("\x93\xfa\x96{~10.TXT", names[9]);          // two characters: a third would be cut
    // A label has eleven bytes: five of these characters take ten, and the sixth would need
    // twelve. The 6 passed in counts characters.
    EXPECT_EQ("\x93\xfa\x96{\x8c\xea\x82\xcc\x83t", LabelBytes(L"\u65e5\u672c\u8a9e\u306e\u30d5\u30a1", 6))
        << "a label of six double-byte characters keeps five";
    SelectOemCodePage(437);
}

// A name whose first byte in the code page is E5 would read as a deleted
// entry; it is stored as 05.
TEST(ShortNameTest, FirstByteE5IsEscaped) {
    if (!UseCodePage(932))
        GTEST_SKIP() << "code page 932 is not available here";
    // U+4E55 is E5 68 in code page 932.
    ShortNameField field;
    // The length 5 is one character plus ".TXT"; in the field that character takes two bytes.
    ASSERT_TRUE(DosNameField(L"\u4e55.TXT", 5, &field));
    EXPECT_EQ(0x05, field[0]);
    // Only the first byte is replaced; the second half of the character stays as it was.
    EXPECT_EQ(0x68, field[1]);
    EXPECT_EQ('T', field[8]);
    SelectOemCodePage(437);
}

}  // namespace
