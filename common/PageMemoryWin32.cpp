#include "common/PageMemory.h"

#include <windows.h>

namespace {
// VirtualAlloc hands out whole 64 KiB regions; large pages need a privilege
// a wizard does not hold, so these are ordinary pages.
const size_t kGranularity = size_t{64} << 10;
}

size_t PageMemoryGranularity() { return kGranularity; }

void* AllocatePageMemory(size_t bytes, bool) {
    const size_t rounded = PageMemoryRoundUp(bytes);
    if (rounded == 0)
        return nullptr;
    return VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreePageMemory(void* memory, size_t) {
    if (memory)
        VirtualFree(memory, 0, MEM_RELEASE);
}
