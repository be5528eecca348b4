/*
 * Packs lists of files with PackReportArchive and checks how many it reports as packed, including
 * lists that must yield no archive. The first test uses repetitive text, pseudo-random bytes and
 * unusual file times, and leaves its folder behind with expected.txt, which names the packed files
 * and their times. Times are set after the contents are written, since writing would change them,
 * and read back after packing.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "report/ReportArchive.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kModified = 981173106;   // 2001-02-03 04:05:06 UTC
constexpr int64_t kAccessed = 2537697600;  // 2050-06-01 12:00:00, past the "UT" range
constexpr int64_t kCreated = -152391233;   // 1965-03-04 05:06:07, before it (where kept)

// FILETIME counts 100 ns ticks from 1601, and the constant is the tick count at the start of 1970.
// Earlier dates therefore stay positive: kCreated gives 114920823670000000.
FILETIME FileTimeOf(int64_t unixSeconds) {
    const int64_t ticks = unixSeconds * 10000000 + 116444736000000000LL;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

void SetTimes(const fs::path& path) {
    HANDLE file = CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME created = FileTimeOf(kCreated), accessed = FileTimeOf(kAccessed), modified = FileTimeOf(kModified);
    EXPECT_TRUE(SetFileTime(file, &created, &accessed, &modified));
    CloseHandle(file);
}

struct FileTimes {
    int64_t modified, accessed, created;
};

int64_t UnixSecondsOf(const FILETIME& time) {
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    const int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (ticks - 116444736000000000LL) / 10000000;
}

// All three times stay 0 when the file cannot be opened or read. GetFileTime delivers creation,
// access and write time, the reverse of the order in FileTimes.
FileTimes KeptTimes(const fs::path& path) {
    FileTimes times = {};
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME created, accessed, modified;
    if (file != INVALID_HANDLE_VALUE && GetFileTime(file, &created, &accessed, &modified))
        times = {UnixSecondsOf(modified), UnixSecondsOf(accessed), UnixSecondsOf(created)};
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return times;
}

std::string LogText() {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "[ERROR] step " + std::to_string(i) + " failed: the volume is locked\r\n";
    return text;
}

// The fixed starting state gives the same bytes on each call. Unsigned arithmetic wraps at 2^32 by
// definition, and the top byte is taken because the low bits of such a generator repeat soonest.
// The result hardly compresses, unlike LogText.
std::string DumpBytes() {
    std::string bytes(40000, '\0');
    uint32_t state = 7;
    for (char& byte : bytes) {
        state = state * 1664525 + 1013904223;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

ReportFileEntry Entry(const fs::path& path, int sendFlag) {
    ReportFileEntry entry;
    entry.path = path.wstring();
    entry.sendFlag = sendFlag;
    return entry;
}

// Leaves archive-check/ beside the test program for the outside readers
// (report_archive_check: unzip and Python's zipfile).
TEST(PackReportArchive, PacksTheFilesToSendForOutsideReaders) {
    const fs::path folder = CurrentExecutablePath().parent_path() / "archive-check";
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteWholeFile(folder / "log.log", LogText());
    WriteWholeFile(folder / "dump0.dmp", DumpBytes());
    // Despite its name this is no gzip stream, just the first 5000 bytes of dump0.dmp.
    WriteWholeFile(folder / "older.gz", DumpBytes().substr(0, 5000));
    WriteWholeFile(folder / "unchecked.log", "not to be sent\r\n");
    for (const char* name : {"log.log", "dump0.dmp", "older.gz"})
        SetTimes(folder / name);
    // Whatever lay at the archive path before is replaced.
    WriteWholeFile(folder / "archive.zip", std::string(100000, 'x'));

    const ReportFileList entries = {
        Entry(folder / "log.log", 1),
        Entry(folder / "unchecked.log", 0),
        Entry(folder / "missing.log", 1),
        Entry(folder / "dump0.dmp", -1),  // unknown counts as send
        Entry(folder / "older.gz", 1),
    };
    // Of five entries, the one with flag 0 and the one whose file does not exist drop out, which
    // leaves 3.
    EXPECT_EQ(PackReportArchive(entries, (folder / "archive.zip").wstring()), 3);

    // The times as the file system kept them: a Linux file system under Wine
    // keeps no creation time and reports another one.
    std::ofstream expected(folder / "expected.txt");
    for (const char* name : {"log.log", "dump0.dmp", "older.gz"}) {
        // Read after the packing, so the access time must have survived the archive's reading of
        // the file. The creation time is recorded but not compared, as it may differ from the one
        // set.
        const FileTimes kept = KeptTimes(folder / name);
        EXPECT_EQ(kept.modified, kModified);
        EXPECT_EQ(kept.accessed, kAccessed);
        expected << name << '\t' << name << '\t' << kept.modified << '\t' << kept.accessed << '\t' << kept.created
                 << "\tlocal\n";
    }
}

TEST(PackReportArchive, MakesNoArchiveWhenNothingIsToBeSent) {
    TempDir dir;
    WriteWholeFile(dir.path() / "log.log", "line\r\n");
    const fs::path archive = dir.path() / "report.zip";
    // Each entry fails for a different reason: log.log exists but has flag 0, while dump0.dmp is
    // to be sent but was never written.
    const ReportFileList entries = {Entry(dir.path() / "log.log", 0), Entry(dir.path() / "dump0.dmp", 1)};
    EXPECT_EQ(PackReportArchive(entries, archive.wstring()), 0);
    EXPECT_FALSE(fs::exists(archive));

    // Here the file itself could be packed, but the archive's folder does not exist; the count
    // must be 0, not 1.
    const ReportFileList unwritable = {Entry(dir.path() / "log.log", 1)};
    EXPECT_EQ(PackReportArchive(unwritable, (dir.path() / "no-such-folder" / "report.zip").wstring()), 0);
}

}  // namespace
