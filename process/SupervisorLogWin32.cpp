#include "process/SupervisorLog.h"

#include "process/ModuleFolder.h"

HANDLE OpenSupervisorLogFile() {
    wchar_t folder[kModuleFolderCapacity];
    wchar_t path[kModuleFolderCapacity + 16];
    if (!GetModuleFolder(folder, kModuleFolderCapacity) ||
        !JoinModulePath(path, sizeof path / sizeof path[0], folder, L"log.log"))
        return INVALID_HANDLE_VALUE;
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

void DrainSharedLog(CFMappingLog& log, HANDLE& logFile) {
    if (!log.view || !log.mutex)
        return;
    // A lone read of the length word is enough to decide whether to open the
    // file; the bytes themselves are only touched under the mutex.
    if (*log.block == 0)
        return;
    if (logFile == INVALID_HANDLE_VALUE)
        logFile = OpenSupervisorLogFile();
    if (logFile == INVALID_HANDLE_VALUE)
        return;
    DWORD wait = WaitForSingleObject(log.mutex, 1000);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
        return;
    uint32_t used = *log.block;
    // The log bytes start after the 4-byte length word, so no more than
    // capacity - 4 of them can be in the view.
    if (used > 0 && used <= log.capacity - 4) {
        SetFilePointer(logFile, 0, nullptr, FILE_END);
        DWORD written = 0;
        WriteFile(logFile, static_cast<const char*>(log.view) + 4, used, &written, nullptr);
    }
    *log.block = 0;
    ReleaseMutex(log.mutex);
}
