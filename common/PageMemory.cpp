#include "common/PageMemory.h"

#include <cstdint>
#include <new>

size_t PageMemoryRoundUp(size_t bytes) {
    const size_t granularity = PageMemoryGranularity();
    if (bytes == 0)
        bytes = 1;
    if (bytes > SIZE_MAX - (granularity - 1))
        return 0;
    return (bytes + granularity - 1) & ~(granularity - 1);
}

void* PageBuffer::Allocate(size_t bytes, bool forDirectWrites) {
    Reset();
    memory_ = AllocatePageMemory(bytes, forDirectWrites);
    if (!memory_)
        throw std::bad_alloc();
    bytes_ = bytes;
    return memory_;
}

void PageBuffer::Reset() {
    FreePageMemory(memory_, bytes_);
    memory_ = nullptr;
    bytes_ = 0;
}
