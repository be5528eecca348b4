// The three modes of the program as real processes under one supervisor:
// who starts whom, the single-instance checks, and the log lines that travel
// from the wizard through the shared block into "log.log".
#include <gtest/gtest.h>

#include "process/NamedObjects.h"
#include "tests/process/ProgramRun.h"

namespace {

const DWORD kProcessTimeoutMs = 30000;

std::string Line(const std::string& text) { return text + "\r\n"; }
std::string Created(DWORD pid) { return Line("Main window created, process " + std::to_string(pid) + "."); }
std::string Closed(DWORD pid) { return Line("Main window closed, process " + std::to_string(pid) + "."); }

// Position of each piece in text, in order; fails when one is missing or out of order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
    size_t from = 0;
    for (const std::string& piece : pieces) {
        size_t at = text.find(piece, from);
        ASSERT_NE(std::string::npos, at) << "missing or out of order: " << piece << "\nin:\n" << text;
        from = at + piece.size();
    }
}

TEST(ProcessModes, SupervisorRunsWizardAndCollectsItsLog) {
    ProgramRun run;
    // A log from an earlier run is replaced, not appended to.
    WriteWholeFile(run.folder() / "log.log", "stale line from an earlier run\r\n");
    run.environment[L"VZ_TEST_LOG"] = L"first line|second line";
    run.environment[L"VZ_TEST_CLOSE_MS"] = L"1500";
    ASSERT_TRUE(run.RunToEnd(L"", kProcessTimeoutMs));

    std::vector<DWORD> supervisors = run.PidsWith("start (none)");
    std::vector<DWORD> wizards = run.PidsWith("start -run");
    ASSERT_EQ(1u, supervisors.size());
    ASSERT_EQ(1u, wizards.size());
    EXPECT_NE(supervisors[0], wizards[0]);
    EXPECT_EQ(wizards, run.PidsWith("shown"));
    EXPECT_TRUE(run.PidsWith("report").empty());
    // The supervisor ends with its wizard; the wizard's last lines come with
    // the wake-up that reports its end.
    EXPECT_EQ(Created(wizards[0]) + Line("first line") + Line("second line") + Closed(wizards[0]),
              run.LogFile());
}

TEST(ProcessModes, SecondSupervisorAndSecondWizardAreTurnedAway) {
    ProgramRun run;
    run.environment[L"VZ_TEST_CLOSE_MS"] = L"6000";
    HANDLE first = run.Start(L"");
    ASSERT_NE(nullptr, first);
    ASSERT_TRUE(run.WaitForEvent("shown", 1, kProcessTimeoutMs));

    ASSERT_TRUE(run.RunToEnd(L"", kProcessTimeoutMs));
    ASSERT_TRUE(run.RunToEnd(L"-run", kProcessTimeoutMs));
    const std::string message = "message (information) This program has been running!";
    std::vector<DWORD> turnedAway = run.PidsWith(message);
    ASSERT_EQ(2u, turnedAway.size());
    std::vector<DWORD> supervisors = run.PidsWith("start (none)");
    std::vector<DWORD> wizards = run.PidsWith("start -run");
    ASSERT_EQ(2u, supervisors.size());
    ASSERT_EQ(2u, wizards.size());
    EXPECT_EQ(supervisors[1], turnedAway[0]);
    EXPECT_EQ(wizards[1], turnedAway[1]);
    // The second supervisor started nobody; the second wizard showed no window.
    EXPECT_EQ(std::vector<DWORD>{wizards[0]}, run.PidsWith("shown"));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(first, 0)) << "the first supervisor was disturbed";

    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, kProcessTimeoutMs));
    CloseHandle(first);
    // The second wizard emptied the block when it bound to it, so only what the
    // first one logged after that is sure to arrive.
    ExpectInOrder(run.LogFile(), {Closed(wizards[0])});
}

TEST(ProcessModes, UnknownSwitchIsLoggedToTheDefaultLog) {
    for (const wchar_t* argument : {L"-RUN", L"-Report", L"run", L"-run-"}) {
        SCOPED_TRACE(testing::Message() << "switch " << std::filesystem::path(argument).string());
        ProgramRun run;
        ASSERT_TRUE(run.RunToEnd(argument, kProcessTimeoutMs));
        EXPECT_EQ(Line("Invlidate command line param."),
                  ReadWholeFile(run.folder() / "DefaultLog.log"));
        std::vector<TraceEvent> events = run.Trace();
        ASSERT_EQ(1u, events.size()) << "no window, no message box, no child";
        EXPECT_EQ(0u, events[0].what.rfind("start ", 0));
    }
}

TEST(ProcessModes, RestartStartsAFreshWizardAndTheLogKeepsGrowing) {
    ProgramRun run;
    WriteWholeFile(run.folder() / "handover", "");
    run.environment[L"VZ_TEST_HANDOVER"] = (run.folder() / "handover").wstring();
    run.environment[L"VZ_TEST_LOG"] = L"wizard line";
    run.environment[L"VZ_TEST_CLOSE_MS"] = L"1500";
    ASSERT_TRUE(run.RunToEnd(L"", kProcessTimeoutMs));

    std::vector<DWORD> wizards = run.PidsWith("start -run");
    ASSERT_EQ(2u, wizards.size());
    EXPECT_EQ(wizards, run.PidsWith("shown"));
    EXPECT_TRUE(run.PidsWith("report").empty());
    // The first wizard's lines were drained at the restart; the second's
    // follow in the same file.
    ExpectInOrder(run.LogFile(),
                  {Created(wizards[0]), Line("wizard line"), Line("handing over to a new wizard"),
                   Created(wizards[1]), Line("wizard line"), Closed(wizards[1])});
}

TEST(ProcessModes, CrashEventStartsTheReportAndEndsTheSupervisor) {
    ProgramRun run;
    run.environment[L"VZ_TEST_CLOSE_MS"] = L"5000";
    HANDLE supervisor = run.Start(L"");
    ASSERT_NE(nullptr, supervisor);
    ASSERT_TRUE(run.WaitForEvent("shown", 1, kProcessTimeoutMs));
    SetNamedEvent(kCrashEventName);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(supervisor, kProcessTimeoutMs));
    CloseHandle(supervisor);
    ASSERT_TRUE(run.WaitForEvent("report", 1, kProcessTimeoutMs));
    std::vector<DWORD> reports = run.PidsWith("start -report");
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(reports, run.PidsWith("report"));
}

TEST(ProcessModes, FirstCrashSignalAfterARestartIsExcusedOnce) {
    ProgramRun run;
    WriteWholeFile(run.folder() / "handover", "");
    run.environment[L"VZ_TEST_HANDOVER"] = (run.folder() / "handover").wstring();
    run.environment[L"VZ_TEST_CLOSE_MS"] = L"8000";
    HANDLE supervisor = run.Start(L"");
    ASSERT_NE(nullptr, supervisor);
    ASSERT_TRUE(run.WaitForEvent("shown", 2, kProcessTimeoutMs));
    // The first wake-up after the restart: let pass.
    SetNamedEvent(kCrashEventName);
    Sleep(1000);
    EXPECT_TRUE(run.PidsWith("start -report").empty());
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(supervisor, 0));
    // The next one counts.
    SetNamedEvent(kCrashEventName);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(supervisor, kProcessTimeoutMs));
    CloseHandle(supervisor);
    EXPECT_TRUE(run.WaitForEvent("report", 1, kProcessTimeoutMs));
}

}  // namespace
