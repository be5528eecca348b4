#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "engine/fat32/LongNameRules.h"

namespace {

// The refusal's message, or empty when the check lets the names pass.
template <typename Check>
std::wstring RefusalOf(Check check) {
    try {
        check();
    } catch (const SimpleException& e) {
        EXPECT_EQ(SimpleException::kUserMessage, e.code);
        return e.message;
    }
    return std::wstring();
}

TEST(LongNameRulesTest, LongNamesFatCannotHoldAreRefusedByName) {
    const struct {
        const char* why;
        std::wstring name;
        const wchar_t* refusal;  // the start of the message, or null to pass
    } kCases[] = {
        {"an ordinary name", L"notes for linux.md", nullptr},
        {"dots inside and leading", L".config.d", nullptr},
        {"a leading space, which Windows keeps", L" spaced.txt", nullptr},
        {"characters a short name cannot hold", L"a+b=c;d[1].txt", nullptr},
        {"Unicode beyond the BMP (a surrogate pair)", L"smile \xD83D\xDE00.txt", nullptr},
        {"a question mark", L"what?.txt", L"The name 'what?.txt' contains a character that FAT32 does not allow"},
        {"a colon", L"a:b", L"The name 'a:b' contains a character"},
        {"a backslash", L"back\\slash", L"The name 'back\\slash' contains a character"},
        {"an asterisk", L"*", L"The name '*' contains a character"},
        {"a pipe", L"x|y", L"The name 'x|y' contains a character"},
        {"angle brackets", L"<b>", L"The name '<b>' contains a character"},
        {"a double quote", L"say \"hi\"", L"The name 'say \"hi\"' contains a character"},
        {"a control character", L"tab\there", L"The name 'tab\there' contains a character"},
        {"a trailing dot", L"notes.", L"The name 'notes.' ends in a dot or a space"},
        {"only dots", L"...", L"The name '...' ends in a dot or a space"},
        {"a trailing space", L"notes.txt ", L"The name 'notes.txt ' ends in a dot or a space"},
    };
    for (const auto& c : kCases) {
        const std::wstring message = RefusalOf([&] { CheckLongName(WideToUtf16(c.name)); });
        if (!c.refusal)
            EXPECT_EQ(L"", message) << c.why;
        else
            EXPECT_EQ(0u, message.find(c.refusal)) << c.why << ": " << std::string(message.begin(), message.end());
    }
}

TEST(LongNameRulesTest, NamesEqualApartFromCaseAreRefusedNamingBoth) {
    const bool posix = true, checked = false;
    const struct {
        const char* why;
        std::vector<FolderName> names;
        const wchar_t* refusal;  // the start of the message, or null to pass
    } kCases[] = {
        {"two POSIX names differing in case",
         {{L"Report.txt", 0, posix}, {L"plain.txt", 1, posix}, {L"report.txt", 2, posix}},
         L"The names 'Report.txt' and 'report.txt' in one folder differ only in letter case"},
        {"a POSIX name against a Win32 name", {{L"Notes", 0, checked}, {L"NOTES", 1, posix}},
         L"The names 'Notes' and 'NOTES' in one folder"},
        {"a POSIX name against another item's DOS name",
         {{L"Long File Name.txt", 0, checked}, {L"LONGFI~1.TXT", 0, checked, true}, {L"longfi~1.txt", 1, posix}},
         L"The names 'LONGFI~1.TXT' and 'longfi~1.txt' in one folder"},
        {"letters beyond ASCII", {{L"\u00c4rger", 0, posix}, {L"\u00e4rger", 1, posix}},
         L"The names '\u00c4rger' and '\u00e4rger' in one folder"},
        {"Greek", {{L"\u03a3\u03bf\u03c6\u03af\u03b1", 0, posix}, {L"\u03c3\u03bf\u03c6\u03af\u03b1", 1, posix}},
         L"The names '\u03a3\u03bf\u03c6\u03af\u03b1' and '\u03c3\u03bf\u03c6\u03af\u03b1'"},
        {"names that differ in more than case", {{L"report.txt", 0, posix}, {L"report.txt.bak", 1, posix}},
         nullptr},
        {"one item's long and DOS names", {{L"readme.txt", 0, posix}, {L"README.TXT", 0, checked}}, nullptr},
        {"two Win32 names NTFS's case table kept apart", {{L"Report", 0, checked}, {L"REPORT", 1, checked}},
         L"The names 'Report' and 'REPORT' in one folder differ only in letter case"},
        {"another item's long name that is a DOS name", {{L"odd size.txt", 0, checked}, {L"ODDSIZE.TXT", 0, checked, true},
          {L"ODDSIZE.TXT", 1, checked}},
         L"One folder holds two items named 'ODDSIZE.TXT' and 'ODDSIZE.TXT'"},
        {"two links of one file sharing its DOS name",
         {{L"long name one.txt", 0, checked}, {L"LONGNA~1.TXT", 0, checked, true}, {L"long name two.txt", 1, checked},
          {L"LONGNA~1.TXT", 1, checked, true}},
         nullptr},
        {"the same name twice: a damaged index", {{L"a.txt", 0, checked}, {L"b.txt", 1, checked}, {L"a.txt", 2, checked}},
         L"One folder holds two items named 'a.txt' and 'a.txt', which NTFS never lets a folder hold"},
        {"no one-to-many folding, as in NTFS", {{L"stra\u00dfe", 0, posix}, {L"STRASSE", 1, posix}}, nullptr},
        // Deseret capital and small long I: NTFS's case table and Windows'
        // FAT driver fold UTF-16 units, never a character beyond the BMP.
        {"a case pair beyond the BMP", {{L"\U00010400.txt", 0, posix}, {L"\U00010428.txt", 1, posix}}, nullptr},
    };
    for (const auto& c : kCases) {
        const std::wstring message = RefusalOf([&] { CheckNamesDistinct(c.names); });
        if (!c.refusal)
            EXPECT_EQ(L"", message) << c.why;
        else
            EXPECT_EQ(0u, message.find(c.refusal)) << c.why;
    }
}

}  // namespace
