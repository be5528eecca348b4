// A FAT32 item's names as NTFS keeps them: a Win32 name, the short name as
// its DOS partner, one name that is both, or the long name alone where the
// short name cannot be an NTFS DOS name.
#include <gtest/gtest.h>

#include <string>

#include "common/Utf.h"
#include "engine/convert/fat32_to_ntfs/NtfsNames.h"
#include "engine/fat32/OemCodePage.h"
#include "engine/ntfs/UpCase.h"

namespace {

std::string Text(const std::u16string& units) {
    const std::wstring wide = Utf16ToWide(units);
    return Utf16ToUtf8(wide.data(), wide.size());
}

// Selects a code page and tells whether it is the one in use.
bool UseCodePage(uint32_t codePage) {
    const uint32_t probe = codePage == 932 ? 0x65E5 : 0xC4;
    const std::string expected = codePage == 932 ? "\x93\xfa" : "\x8e";
    std::string bytes;
    return SelectOemCodePage(codePage) && OemBytesOf(probe, &bytes) && bytes == expected;
}

TEST(FatToNtfsNamesTest, WinAndDosNamesFromTheEntry) {
    if (!UseCodePage(437))
        GTEST_SKIP() << "code page 437 is not the OEM code page here";
    const std::vector<uint16_t> upcase = BuildUpCaseTable();
    const struct {
        const char* why;
        uint32_t codePage;
        std::u16string shown;  // as the FAT32 tree shows it: long name, else short name in its case
        const char* shortName11;
        std::u16string name, dosName;
        bool nameIsDos, kept;
    } kCases[] = {
        {"short name only, upper case", 437, u"README.TXT", "README  TXT", u"README.TXT", u"", true, true},
        {"short name only, no extension", 437, u"MAKEFILE", "MAKEFILE   ", u"MAKEFILE", u"", true, true},
        {"both case flags: lower-case 8.3", 437, u"notes.txt", "NOTES   TXT", u"notes.txt", u"", true, true},
        {"extension flag only", 437, u"NOTES.md", "NOTES   MD ", u"NOTES.md", u"", true, true},
        {"base flag only", 437, u"notes.MD", "NOTES   MD ", u"notes.MD", u"", true, true},
        {"long name apart from case only", 437, u"Makefile", "MAKEFILE   ", u"Makefile", u"", true, true},
        {"long name equal to the short name", 437, u"FILE.TXT", "FILE    TXT", u"FILE.TXT", u"", true, true},
        {"long name with its ~1 short name", 437, u"Long file name.txt", "LONGFI~1TXT", u"Long file name.txt",
         u"LONGFI~1.TXT", false, true},
        {"long name beyond the BMP", 437, u"\U0001F600 smile.txt", "_SMILE~1TXT", u"\U0001F600 smile.txt",
         u"_SMILE~1.TXT", false, true},
        {"OEM letter, upper case (0x8E is \u00c4)", 437, u"\u00c4rger mit Namen.txt", "\x8eRGERM~1TXT",
         u"\u00c4rger mit Namen.txt", u"\u00c4RGERM~1.TXT", false, true},
        {"characters DOS allows", 437, u"money $ and % signs", "$%'-_@~1{} ", u"money $ and % signs",
         u"$%'-_@~1.{}", false, true},
        {"a blank inside the short name", 437, u"A B.TXT", "A B     TXT", u"A B.TXT", u"", false, false},
        {"a blank beside a long name", 437, u"a b c.txt", "A B     TXT", u"a b c.txt", u"", false, false},
        {"raw lower-case bytes", 437, u"abc.txt", "abc     txt", u"abc.txt", u"", false, false},
        {"OEM letter in lower case (0x82 is \u00e9)", 437, u"CAF\u00e9.TXT", "CAF\x82    TXT", u"CAF\u00e9.TXT", u"",
         false, false},
        {"0x05 stands for 0xE5, lower-case sigma in 437", 437, u"\u03c3TUDE.TXT", "\x05TUDE   TXT",
         u"\u03c3TUDE.TXT", u"", false, false},
        {"0x05 stands for 0xE5, a lead byte in 932", 932, u"\u8541\u65e5\u8a18 of 2020.txt",
         "\x05\x40\x93\xfa\x8bL  TXT",
         u"\u8541\u65e5\u8a18 of 2020.txt", u"\u8541\u65e5\u8a18.TXT", false, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        if (!UseCodePage(c.codePage))
            continue;  // Windows converts in its own OEM code page only
        ntfs::WriteItem item;
        item.dosName = u"STALE";
        item.nameIsDos = !c.nameIsDos;
        const bool kept = SetNtfsNames(c.shown, reinterpret_cast<const uint8_t*>(c.shortName11), upcase, &item);
        EXPECT_EQ(c.kept, kept);
        EXPECT_EQ(Text(c.name), Text(item.name));
        EXPECT_EQ(Text(c.dosName), Text(item.dosName));
        EXPECT_EQ(c.nameIsDos, item.nameIsDos);
        EXPECT_TRUE(item.dosName.empty() || IsNtfsDosName(item.dosName, upcase));
    }
    SelectOemCodePage(437);
}

TEST(FatToNtfsNamesTest, WhatNtfsLetsEachNameBe) {
    const std::vector<uint16_t> upcase = BuildUpCaseTable();
    const struct {
        std::u16string name;
        bool win32, dos;
    } kCases[] = {
        {u"A.TXT", true, true},
        {u"ABCDEFGH.TXT", true, true},
        {u"ABCDEFGHI.TXT", true, false},  // nine before the dot
        {u"ABC.TEXT", true, false},       // four after it
        {u"A.B.C", true, false},
        {u".TXT", true, false},
        {u"ABC.", true, false},
        {u"A+B", true, false},
        {u"A[1]", true, false},
        {u"\u00c9T\u00c9", true, true},
        {u"\u00e9t\u00e9", true, false},
        {u"a", true, false},
        {u"", false, false},
        {u".", false, false},
        {u"..", false, false},
        {u"a:b", false, false},
        {u"A?", false, false},
        {u"tab\there", false, false},
        {std::u16string(255, u'x'), true, false},
        {std::u16string(256, u'x'), false, false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.win32, IsNtfsWin32Name(c.name)) << Text(c.name);
        EXPECT_EQ(c.dos, IsNtfsDosName(c.name, upcase)) << Text(c.name);
    }
}

}  // namespace
