// A wizard that meets an unhandled exception: the crash event, the dump in
// the program's folder and the report started by the supervisor.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "process/CrashFilter.h"
#include "process/NamedObjects.h"
#include "tests/process/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

const DWORD kProcessTimeoutMs = 30000;
const std::string kMemoryMessage =
    "message (warning) has encountered a memory problem and needs to close.|"
    "We are sorry for the inconvenience.|You can enlarge your virtual memory and try again.";

// Wine's own DbgHelp takes from seconds to a minute for one minidump on a
// busy machine (it reads the host's libraries too), so these tests put the
// stand-in library beside the program; by hand, Wine's copy writes a proper
// "MDMP" file under the same name.
void UseStandInDumpLibrary(const ProgramRun& run) {
    fs::copy_file(HelperPath("DbgHelp").replace_extension(".dll"), run.folder() / "DbgHelp.dll");
}

const std::string kStandInDump = "stand-in minidump\r\n";

TEST(CrashCapture, CrashedWizardLeavesADumpAndTheSupervisorStartsTheReport) {
    ProgramRun run;
    UseStandInDumpLibrary(run);
    run.environment[L"VZ_TEST_CRASH"] = L"access";
    ASSERT_TRUE(run.RunToEnd(L"", kProcessTimeoutMs));
    ASSERT_TRUE(run.WaitForEvent("report", 1, kProcessTimeoutMs));
    std::vector<DWORD> wizards = run.PidsWith("start -run");
    ASSERT_EQ(1u, wizards.size());
    // The dump is written after the event, so the wizard may still be at it.
    ASSERT_TRUE(WaitForPid(wizards[0], kProcessTimeoutMs));
    // Only the memory-problem exception has a message.
    EXPECT_TRUE(run.PidsWith(kMemoryMessage).empty());
    EXPECT_EQ(kStandInDump, ReadWholeFile(run.folder() / "dump0.dmp"));
    EXPECT_FALSE(fs::exists(run.folder() / "dump1.dmp"));
}

TEST(CrashCapture, MemoryProblemIsToldAndTheDumpLibraryBesideTheProgramIsUsed) {
    ProgramRun run;
    UseStandInDumpLibrary(run);
    run.environment[L"VZ_TEST_CRASH"] = L"memory";
    // A dump from an earlier wizard process is replaced: each process counts from 0.
    WriteWholeFile(run.folder() / "dump0.dmp", "dump of an earlier crash");
    HANDLE crashEvent = CreateEventW(nullptr, FALSE, FALSE, kCrashEventName);
    ASSERT_NE(nullptr, crashEvent);

    HANDLE wizard = run.Start(L"-run");
    ASSERT_NE(nullptr, wizard);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(wizard, kProcessTimeoutMs));
    DWORD exitCode = 0;
    GetExitCodeProcess(wizard, &exitCode);
    CloseHandle(wizard);

    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(crashEvent, 0)) << "crash event not set";
    CloseHandle(crashEvent);
    EXPECT_EQ(1u, run.PidsWith(kMemoryMessage).size());
    std::string dump = ReadWholeFile(run.folder() / "dump0.dmp");
    EXPECT_TRUE(dump == kStandInDump)
        << "not written by the library beside the program: " << dump.size() << " bytes, "
        << dump.substr(0, 4);
    EXPECT_FALSE(fs::exists(run.folder() / "dump1.dmp"));
    // The filter handled the exception: the process ended with its code and
    // without the system's crash handling.
    EXPECT_EQ(kMemoryProblemException, exitCode);
}

TEST(CrashCapture, ThreadsCrashingTogetherNeverShareADumpNumber) {
    // Long enough runs that the threads overlap even where starting one
    // costs a round trip to the wine server.
    const int kThreads = 8;
    const int kPerThread = 2000000;
    const LONG first = TakeDumpNumber() + 1;
    std::vector<std::atomic<uint8_t>> seen(static_cast<size_t>(kThreads) * kPerThread);
    std::atomic<int> duplicates{0}, outOfRange{0};
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            WaitForSingleObject(go, INFINITE);
            for (int i = 0; i < kPerThread; ++i) {
                size_t index = static_cast<size_t>(TakeDumpNumber() - first);
                if (index >= seen.size())
                    ++outOfRange;
                else if (seen[index].fetch_add(1) != 0)
                    ++duplicates;
            }
        });
    SetEvent(go);
    for (std::thread& thread : threads)
        thread.join();
    CloseHandle(go);
    EXPECT_EQ(0, duplicates.load());
    EXPECT_EQ(0, outOfRange.load());
}

}  // namespace
