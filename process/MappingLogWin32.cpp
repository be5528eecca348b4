#include "process/MappingLog.h"

#include <cstring>

const wchar_t kSharedLogName[] = L"VevuD{61a658f1-6a6e-45d0-8597-de35119fc9b3}";
const wchar_t kSharedLogMutexName[] = L"VevuD_MUTEX{44efecfd-793b-4ce2-885d-3814137169cb}";

namespace {
// An abandoned mutex (its last owner died holding it) is still ours after the
// wait, and the block is only ever left with whole lines in it.
bool AcquiredMutex(DWORD waitResult) {
    return waitResult == WAIT_OBJECT_0 || waitResult == WAIT_ABANDONED;
}
}  // namespace

CFMappingLog::CFMappingLog(Binding binding)
    : mapping(nullptr), view(nullptr), mutex(nullptr), block(nullptr), capacity(0) {
    if (binding == kCreator)
        mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     kSharedLogCapacity, kSharedLogName);
    else
        mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, kSharedLogName);
    if (mapping)
        view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kSharedLogCapacity);
    if (view) {
        block = static_cast<volatile uint32_t*>(view);
        capacity = kSharedLogCapacity;
        *block = 0;
    } else if (mapping) {
        CloseHandle(mapping);
        mapping = nullptr;
    }
    mutex = CreateMutexW(nullptr, FALSE, kSharedLogMutexName);
}

bool CFMappingLog::Open(const wchar_t*) { return true; }
bool CFMappingLog::Open(const char*) { return true; }

bool CFMappingLog::Write(const void* data, int32_t count) {
    if (!view)
        return false;
    if (!mutex || !AcquiredMutex(WaitForSingleObject(mutex, 1000)))
        return false;
    bool written = false;
    uint32_t used = *block;
    if (data && count > 0 && used <= capacity &&
        static_cast<uint64_t>(used) + static_cast<uint32_t>(count) + 4 <= capacity) {
        std::memcpy(static_cast<char*>(view) + 4 + used, data, static_cast<size_t>(count));
        *block = used + static_cast<uint32_t>(count);
        written = true;
    }
    ReleaseMutex(mutex);
    return written;
}

CFMappingLog::~CFMappingLog() {
    if (view)
        UnmapViewOfFile(view);
    if (mapping)
        CloseHandle(mapping);
    if (mutex)
        CloseHandle(mutex);
}
