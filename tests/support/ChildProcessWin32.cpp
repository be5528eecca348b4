/*
 * Finds the running test program through the module name and starts helper programs with
 * CreateProcessW, waiting for each one to end.
 */
#include <windows.h>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

fs::path CurrentExecutablePath() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, length));
}

int RunChild(const fs::path& program, const std::vector<std::string>& args,
             const fs::path& workingDir) {
    // The program and each argument are quoted so that spaces do not split them. CreateProcessW
    // may write into this buffer, hence the non-const string.
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    for (const std::string& arg : args)
        commandLine += L" \"" + fs::path(arg).wstring() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.wstring().c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                        nullptr, workingDir.wstring().c_str(), &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    // Stays -1 if the exit code cannot be read.
    DWORD exitCode = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &exitCode);
    // Both handles belong to the caller and would leak if left open.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
