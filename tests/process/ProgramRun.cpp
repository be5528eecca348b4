/*
 * Runs a private copy of the program in a temporary folder and learns what its processes did from
 * the trace file there. The constructor copies the executable and puts the trace file's path into
 * the environment, which Start merges into that of each process it launches, so changes to the
 * variables count only for later starts. Trace parses the file anew at each call, and PidsWith and
 * WaitForEvent build on it, so their answers can change while processes run.
 */
#include "tests/process/ProgramRun.h"

#include <cstdio>
#include <sstream>

namespace fs = std::filesystem;

namespace {
const int kStartAttempts = 3;

// Builds the form CreateProcessW expects: NAME=value strings, each ended by a zero, and one more
// zero after the last. Overrides are laid over this process's own variables: A=1 over A=0 and B=2
// gives A=1, zero, B=2, zero, zero. Map keys compare by case, so an override must spell an
// inherited name exactly to replace it.
std::vector<wchar_t> EnvironmentBlock(const std::map<std::wstring, std::wstring>& overrides) {
    std::map<std::wstring, std::wstring> variables;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
        std::wstring text(entry);
        size_t equals = text.find(L'=', 1);  // "=C:=C:\..." entries start with '='
        if (equals != std::wstring::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    FreeEnvironmentStringsW(strings);
    for (const auto& entry : overrides)
        variables[entry.first] = entry.second;
    std::vector<wchar_t> block;
    for (const auto& entry : variables) {
        std::wstring line = entry.first + L"=" + entry.second;
        block.insert(block.end(), line.begin(), line.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}
}  // namespace

ProgramRun::ProgramRun() {
    exe_ = dir_.path() / "vuzazeduvu_testbuild.exe";
    fs::copy_file(HelperPath("vuzazeduvu_testbuild"), exe_);
    environment[L"VZ_TEST_TRACE"] = (dir_.path() / "trace.txt").wstring();
}

ProgramRun::~ProgramRun() {
    // Leave no process behind that still holds files in the folder.
    for (HANDLE process : started_) {
        if (WaitForSingleObject(process, 15000) != WAIT_OBJECT_0)
            TerminateProcess(process, 1);
        CloseHandle(process);
    }
    // Processes that the program itself started are known only from their "start " lines. The
    // trace can still be read here because dir_ is destroyed after this body has run.
    for (const TraceEvent& event : Trace())
        if (event.what.rfind("start ", 0) == 0 && !WaitForPid(event.pid, 15000)) {
            HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, event.pid);
            if (process) {
                TerminateProcess(process, 1);
                CloseHandle(process);
            }
        }
}

HANDLE ProgramRun::Start(const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + exe_.wstring() + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    std::vector<wchar_t> block = EnvironmentBlock(environment);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Under Wine, with other tests starting processes alongside, a run of
    // these tests once found no program to wait for 38 ms into a test. The
    // start is the harness's, not the program's, so a failed one is tried
    // again, and each failure and failed wait is printed with its error code.
    for (int attempt = 1;; ++attempt) {
        // CreateProcessW may write into the command line, so it gets the string's own buffer.
        // CREATE_UNICODE_ENVIRONMENT tells it that the block holds wide characters.
        if (CreateProcessW(exe_.wstring().c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                           CREATE_UNICODE_ENVIRONMENT, block.data(),
                           dir_.path().wstring().c_str(), &startup, &process))
            break;
        std::fprintf(stderr, "starting the program failed (attempt %d): error %lu\n", attempt,
                     GetLastError());
        if (attempt == kStartAttempts)
            return nullptr;
        Sleep(200);
    }
    CloseHandle(process.hThread);
    // The caller closes the returned handle, as RunToEnd does, so the destructor needs a duplicate
    // of its own to wait on.
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), process.hProcess, GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    started_.push_back(copy);
    return process.hProcess;
}

bool ProgramRun::RunToEnd(const std::wstring& arguments, DWORD timeoutMs) {
    HANDLE process = Start(arguments);
    if (!process)
        return false;
    DWORD waited = WaitForSingleObject(process, timeoutMs);
    if (waited != WAIT_OBJECT_0)
        std::fprintf(stderr, "waiting for the program: result %lu, error %lu\n", waited,
                     GetLastError());
    CloseHandle(process);
    return waited == WAIT_OBJECT_0;
}

std::vector<TraceEvent> ProgramRun::Trace() const {
    std::vector<TraceEvent> events;
    std::istringstream lines(ReadWholeFile(dir_.path() / "trace.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first space only: "412 start -run" gives pid 412 and "start -run". A line
        // without a space is skipped; what precedes the space must be a number, or std::stoul
        // throws.
        size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        events.push_back({static_cast<DWORD>(std::stoul(line.substr(0, space))),
                          line.substr(space + 1)});
    }
    return events;
}

std::vector<DWORD> ProgramRun::PidsWith(const std::string& what) const {
    std::vector<DWORD> pids;
    for (const TraceEvent& event : Trace())
        if (event.what == what)
            pids.push_back(event.pid);
    return pids;
}

bool ProgramRun::WaitForEvent(const std::string& what, size_t count, DWORD timeoutMs) const {
    // Only the pauses are counted, and the trace is read before the limit is tested: 250 ms means
    // looks at 0, 100, 200 and 300, and 0 still means one look.
    for (DWORD waited = 0;; waited += 100) {
        if (PidsWith(what).size() >= count)
            return true;
        if (waited >= timeoutMs)
            return false;
        Sleep(100);
    }
}

bool WaitForPid(DWORD pid, DWORD timeoutMs, DWORD* exitCode) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!process)
        return true;
    bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    if (ended && exitCode)
        GetExitCodeProcess(process, exitCode);
    CloseHandle(process);
    return ended;
}

void SetNamedEvent(const wchar_t* name) {
    // Opens the event if the name exists already, otherwise creates it. The signal outlasts
    // CloseHandle only while some other handle to the event is open.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name);
    if (event) {
        SetEvent(event);
        CloseHandle(event);
    }
}
