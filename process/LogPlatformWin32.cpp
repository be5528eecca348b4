#include <windows.h>

#include "process/LogPlatform.h"
#include "process/MappingLog.h"

namespace {
HANDLE AsHandle(intptr_t file) { return reinterpret_cast<HANDLE>(file); }
intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }
}  // namespace

CFileLog::CFileLog() : file_(FromHandle(INVALID_HANDLE_VALUE)) {}

bool CFileLog::Open(const wchar_t* name) {
    Close();
    file_ = FromHandle(CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return AsHandle(file_) != INVALID_HANDLE_VALUE;
}

bool CFileLog::Open(const char* name) {
    Close();
    file_ = FromHandle(CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return AsHandle(file_) != INVALID_HANDLE_VALUE;
}

bool CFileLog::Write(const void* data, int32_t count) {
    if (count <= 0)
        return count == 0;
    DWORD written = 0;
    if (AsHandle(file_) == INVALID_HANDLE_VALUE ||
        !WriteFile(AsHandle(file_), data, static_cast<DWORD>(count), &written, nullptr))
        return false;
    return written == static_cast<DWORD>(count);
}

void CFileLog::Close() {
    if (AsHandle(file_) != INVALID_HANDLE_VALUE)
        CloseHandle(AsHandle(file_));
    file_ = FromHandle(INVALID_HANDLE_VALUE);
}

CFileLog::~CFileLog() { Close(); }

ILog* CreateSharedLogClient() { return new CFMappingLog(CFMappingLog::kClient); }

void DebugOutputW(const wchar_t* line) { OutputDebugStringW(line); }
void DebugOutputA(const char* line) { OutputDebugStringA(line); }
void EnableDebugOutput(bool) {}

// Narrow log lines are in the ANSI code page, where bytes above 0x7F are
// characters.
bool LogLinesAreUtf8() { return false; }
