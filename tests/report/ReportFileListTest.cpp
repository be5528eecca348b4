/*
 * Checks which files of a folder BuildReportFileList offers for sending, and with what
 * description, type and size text. Each case writes its files into a fresh temporary folder and
 * compares the resulting entries. HeldFile starts a helper process that keeps one file open, and
 * two named events tell the test when the file is held and the helper when to let go.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "report/ReportFileList.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// BuildReportFileList is given the folder with its trailing backslash, and the expected paths are
// joined the same way.
std::wstring Folder(const TempDir& dir) {
    return dir.path().wstring() + L"\\";
}

// The size text follows the system locale, so the expected separator is asked for at run time. A
// failed query or an empty separator falls back to a comma.
std::wstring ThousandsSeparator() {
    wchar_t text[8] = {};
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_STHOUSAND, text, 8) <= 0 || text[0] == 0)
        return L",";
    return text;
}

// Another process holding a file open without sharing, as the wizard holds
// its dump while it is written.
class HeldFile {
public:
    explicit HeldFile(const fs::path& path) {
        // The process id keeps test programs running side by side apart. Two HeldFile objects
        // alive at once in one process would share the same events.
        const std::wstring release = L"VzReportTestRelease" + std::to_wstring(GetCurrentProcessId());
        const std::wstring ready = L"VzReportTestReady" + std::to_wstring(GetCurrentProcessId());
        release_ = CreateEventW(nullptr, TRUE, FALSE, release.c_str());
        HANDLE readyEvent = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
        const std::wstring program = HelperPath("report_hold_file").wstring();
        // CreateProcessW may write to its command line, so this is a modifiable string. The quotes
        // keep paths with spaces in one argument; the helper gets the event names as text, as no
        // handles are inherited.
        std::wstring commandLine = L"\"" + program + L"\" \"" + path.wstring() + L"\" " + release + L" " + ready;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        if (CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process_)) {
            // Waiting on the process as well ends the wait at once if the helper exits early. Only
            // the ready event counts as holding; an exit or 30 seconds without an answer leaves
            // holding_ false.
            HANDLE waits[] = {readyEvent, process_.hProcess};
            holding_ = WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
        }
        CloseHandle(readyEvent);
    }
    ~HeldFile() {
        // The signal must come before the wait, or the helper would have no reason to exit.
        // Waiting for its exit means the file is free again when the destructor returns.
        SetEvent(release_);
        if (process_.hProcess != nullptr) {
            WaitForSingleObject(process_.hProcess, 30000);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        CloseHandle(release_);
    }
    bool holding() const { return holding_; }

private:
    HANDLE release_ = nullptr;
    PROCESS_INFORMATION process_ = {};
    bool holding_ = false;
};

TEST(BuildReportFileList, OffersTheLogAndTheDumpInThatOrder) {
    TempDir dir;
    // 1500000 / 1024 is 1464.8, which rounds to the 1465 KB expected below. The dump is written
    // before the log, so the order of the list does not come from the order of creation.
    WriteWholeFile(dir.path() / "dump0.dmp", std::string(1500000, 'D'));
    WriteWholeFile(dir.path() / "log.log", std::string(100, 'L'));
    WriteWholeFile(dir.path() / "dump1.dmp", std::string(100, 'D'));  // only the first dump is offered
    ReportFileList list;
    BuildReportFileList(Folder(dir), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, Folder(dir) + L"log.log");
    EXPECT_EQ(list[0].description, L"log file");
    EXPECT_EQ(list[0].type, L"Text Document");
    EXPECT_EQ(list[0].sizeText, L"1 KB ");
    EXPECT_EQ(list[0].sendFlag, 1);
    EXPECT_EQ(list[1].path, Folder(dir) + L"dump0.dmp");
    EXPECT_EQ(list[1].description, L"crash dump file");
    EXPECT_EQ(list[1].type, L"DMP File");
    EXPECT_EQ(list[1].sizeText, L"1" + ThousandsSeparator() + L"465 KB ");
    EXPECT_EQ(list[1].sendFlag, 1);
}

TEST(BuildReportFileList, LeavesOutMissingEmptyAndHeldFiles) {
    {
        TempDir dir;
        WriteWholeFile(dir.path() / "log.log", "started\r\n");
        ReportFileList list;
        BuildReportFileList(Folder(dir), list);
        ASSERT_EQ(list.size(), 1u) << "only the log";
        EXPECT_EQ(list[0].description, L"log file");
    }
    {
        TempDir dir;
        WriteWholeFile(dir.path() / "log.log", "");
        WriteWholeFile(dir.path() / "dump0.dmp", std::string(2048, 'D'));
        ReportFileList list;
        BuildReportFileList(Folder(dir), list);
        ASSERT_EQ(list.size(), 1u) << "a zero-byte log is not offered";
        EXPECT_EQ(list[0].description, L"crash dump file");
        EXPECT_EQ(list[0].sizeText, L"2 KB ");
    }
    {
        TempDir dir;
        WriteWholeFile(dir.path() / "log.log", "still being written\r\n");
        WriteWholeFile(dir.path() / "dump0.dmp", std::string(4096, 'D'));
        ReportFileList list;
        {
            HeldFile held(dir.path() / "log.log");
            // Without this check, a helper that failed to start would look like a held file being
            // offered.
            ASSERT_TRUE(held.holding());
            BuildReportFileList(Folder(dir), list);
        }
        ASSERT_EQ(list.size(), 1u) << "the log held by another process is left out";
        EXPECT_EQ(list[0].description, L"crash dump file");
        // Emptied so that the size below counts the second build alone.
        list.clear();
        BuildReportFileList(Folder(dir), list);
        EXPECT_EQ(list.size(), 2u) << "offered again once released";
    }
}

}  // namespace
