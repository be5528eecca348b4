#pragma once
// Runs the test build of the program from a fresh folder of its own (its
// module folder, where "log.log" and the dumps land) and reads what its
// processes recorded in the trace file.
#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

struct TraceEvent {
    DWORD pid;
    std::string what;  // "start -run", "shown", "message ...", "report"
};

class ProgramRun {
public:
    ProgramRun();
    ~ProgramRun();

    // Steering variables for every process of this run (see the test build's
    // hooks); VZ_TEST_TRACE is always set.
    std::map<std::wstring, std::wstring> environment;

    // Starts the program with a command line after its path ("" for none).
    // Returns the process handle, or null when it could not be started.
    HANDLE Start(const std::wstring& arguments);
    // Starts it and waits up to timeoutMs; false when it did not start or did
    // not end in time.
    bool RunToEnd(const std::wstring& arguments, DWORD timeoutMs);

    std::vector<TraceEvent> Trace() const;
    // The processes that logged this event, in order.
    std::vector<DWORD> PidsWith(const std::string& what) const;
    // Polls the trace until `count` processes logged the event.
    bool WaitForEvent(const std::string& what, size_t count, DWORD timeoutMs) const;

    std::string LogFile() const { return ReadWholeFile(folder() / "log.log"); }
    const std::filesystem::path& folder() const { return dir_.path(); }

private:
    TempDir dir_;
    std::filesystem::path exe_;
    std::vector<HANDLE> started_;
};

// Waits for a process this test did not start (known by its id) to end.
// False only when it still runs after timeoutMs; *exitCode is set when the
// process could still be opened (one that is long gone cannot).
bool WaitForPid(DWORD pid, DWORD timeoutMs, DWORD* exitCode = nullptr);

// Sets a named auto-reset event the way another process of the logon would.
void SetNamedEvent(const wchar_t* name);
