#include <windows.h>

#include "process/AdminCheck.h"
#include "process/MappingLog.h"
#include "process/NamedObjects.h"
#include "process/Supervisor.h"
#include "process/SupervisorLog.h"
#include "process/UserMessage.h"

namespace {

const DWORD kWaitTimeoutMs = 5000;

// Starts this program file again with one switch; the command line is the
// switch behind a space, so the child's first argument is empty.
bool StartSelf(const wchar_t* switchLine, PROCESS_INFORMATION& child) {
    wchar_t modulePath[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    wchar_t commandLine[16];
    lstrcpynW(commandLine, switchLine, sizeof commandLine / sizeof commandLine[0]);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    ZeroMemory(&child, sizeof child);
    return CreateProcessW(modulePath, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &child) != FALSE;
}

enum WaitOutcome { kChildGone, kRestartWanted, kReportWanted };

// Waits on one wizard until it ends, crashes or a restart is asked for,
// draining the log block on every wake-up.
WaitOutcome WatchChild(const PROCESS_INFORMATION& child, CFMappingLog& log, HANDLE& logFile,
                       bool& justRestarted) {
    HANDLE waitSet[3];
    DWORD waitCount = 0;
    waitSet[waitCount++] = child.hProcess;
    HANDLE crashEvent = CreateEventW(nullptr, FALSE, FALSE, kCrashEventName);
    DWORD crashIndex = crashEvent ? waitCount : MAXDWORD;
    if (crashEvent)
        waitSet[waitCount++] = crashEvent;
    HANDLE restartEvent = CreateEventW(nullptr, FALSE, FALSE, kRestartEventName);
    DWORD restartIndex = restartEvent ? waitCount : MAXDWORD;
    if (restartEvent)
        waitSet[waitCount++] = restartEvent;

    WaitOutcome outcome = kChildGone;
    int wakeCount = 0;
    for (;;) {
        DWORD result = WaitForMultipleObjects(waitCount, waitSet, FALSE, kWaitTimeoutMs);
        DrainSharedLog(log, logFile);
        ++wakeCount;
        if (result == WAIT_TIMEOUT)
            continue;
        if (result < WAIT_OBJECT_0 || result >= WAIT_OBJECT_0 + waitCount)
            break;
        DWORD index = result - WAIT_OBJECT_0;
        if (index == crashIndex) {
            // A wizard that was just started in place of another may still
            // see the old one's crash signal; one such signal is let pass.
            if (justRestarted && wakeCount <= 1) {
                justRestarted = false;
                continue;
            }
            outcome = kReportWanted;
            break;
        }
        if (index == restartIndex) {
            justRestarted = true;
            outcome = kRestartWanted;
            break;
        }
        break;  // the wizard ended
    }
    if (crashEvent)
        CloseHandle(crashEvent);
    if (restartEvent)
        CloseHandle(restartEvent);
    return outcome;
}

}  // namespace

bool SupervisorLoop() {
    CFMappingLog log(CFMappingLog::kCreator);
    HANDLE logFile = INVALID_HANDLE_VALUE;
    bool justRestarted = false;
    PROCESS_INFORMATION child;
    bool started = StartSelf(L" -run", child);
    while (started) {
        WaitOutcome outcome = WatchChild(child, log, logFile, justRestarted);
        // The wizard is left alone: it is neither waited for nor stopped.
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        if (outcome == kRestartWanted) {
            started = StartSelf(L" -run", child);
            continue;
        }
        if (outcome == kReportWanted) {
            PROCESS_INFORMATION report;
            started = StartSelf(L" -report", report);
            if (started) {
                CloseHandle(report.hThread);
                CloseHandle(report.hProcess);
            }
        }
        break;
    }
    if (logFile != INVALID_HANDLE_VALUE)
        CloseHandle(logFile);
    return started;
}

bool SupervisorMain() {
    // The top bit of the version word marks the Windows 95 family.
    if (GetVersion() & 0x80000000u) {
        ShowUserMessage(L"Should be running Under Windows 2000/XP/2003/VISTA/WIN7!", nullptr,
                        MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!IsAdminUser()) {
        ShowUserMessage(L"You must have administrator rights to run this program.", nullptr,
                        MB_OK | MB_ICONINFORMATION);
        return false;
    }
    HANDLE instance = CreateMutexW(nullptr, TRUE, kSupervisorMutexName);
    if (instance && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(instance);
        ShowUserMessage(L"This program has been running!", nullptr, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Without the mutex the supervisor still runs; only the single-instance
    // check is lost.
    SupervisorLoop();
    if (instance)
        CloseHandle(instance);
    return true;
}
