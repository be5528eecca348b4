#include "common/PageMemory.h"

#include <new>

void* PageBuffer::Allocate(size_t bytes) {
    Reset();
    memory_ = AllocatePageMemory(bytes);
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
