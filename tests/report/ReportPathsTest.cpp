/*
 * Checks the pure functions that derive folder, application name and archive path from a program
 * path, and the rounding of file sizes to kilobytes. Both tests run tables of cases and need no
 * files on disk.
 */
#include <gtest/gtest.h>

#include "report/ReportFileList.h"
#include "report/ReportPaths.h"

namespace {

// Only the last dot after the last backslash starts an extension, and a name that begins with its
// only dot keeps it.
TEST(ReportPaths, NamesComeFromTheProgramPath) {
    const struct {
        const wchar_t* program;
        const wchar_t* folder;
        const wchar_t* application;
        const wchar_t* archive;
    } kCases[] = {
        {L"C:\\Tools\\convert.exe", L"C:\\Tools\\", L"convert", L"C:\\Tools\\convert.zip"},
        {L"C:\\My.Tools\\vuzazeduvu.v2.exe", L"C:\\My.Tools\\", L"vuzazeduvu.v2", L"C:\\My.Tools\\vuzazeduvu.v2.zip"},
        // A dot in a folder name is no extension.
        {L"C:\\My.Tools\\convert", L"C:\\My.Tools\\", L"convert", L"C:\\My.Tools\\convert.zip"},
        {L"C:\\Tools\\.hidden", L"C:\\Tools\\", L".hidden", L"C:\\Tools\\.hidden.zip"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ModuleFolderOf(c.program), c.folder) << c.program;
        EXPECT_EQ(ApplicationNameOf(c.program), c.application) << c.program;
        EXPECT_EQ(ArchivePathFor(c.program), c.archive) << c.program;
    }
    EXPECT_EQ(FileNameOf(L"C:\\Tools\\log.log"), L"log.log");
}

TEST(ReportSize, KilobytesAreRoundedAndNeverZero) {
    const struct {
        uint64_t bytes;
        uint64_t kilobytes;
    } kCases[] = {{1, 1}, {511, 1}, {1535, 1}, {1536, 2}, {1500000, 1465}, {5ull << 30, 5ull << 20}};
    for (const auto& c : kCases)
        EXPECT_EQ(ReportKilobytes(c.bytes), c.kilobytes) << c.bytes;
}

}  // namespace
