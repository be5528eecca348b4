#pragma once
// Windows only: the shared log block between the wizard and the supervisor.
#include <windows.h>

#include <cstdint>

#include "process/Log.h"

// The block is a 32-bit used length followed by the log bytes, 131072 bytes in
// all, found by name; a named mutex guards the length word and the bytes.
const uint32_t kSharedLogCapacity = 0x20000;
extern const wchar_t kSharedLogName[];
extern const wchar_t kSharedLogMutexName[];

class CFMappingLog : public ILog {
public:
    enum Binding { kClient, kCreator };
    // Binding empties the block (sets the used length to 0) in both forms.
    explicit CFMappingLog(Binding binding);
    bool Open(const wchar_t* name) override;
    bool Open(const char* name) override;
    // Appends whole lines only: a line that does not fit is dropped.
    bool Write(const void* data, int32_t count) override;
    ~CFMappingLog() override;

    HANDLE mapping;
    void* view;
    HANDLE mutex;
    volatile uint32_t* block;  // the used-length word, followed by the bytes
    uint32_t capacity;
};
