#pragma once
#include <cstddef>

// Large blocks of zero-filled memory straight from the operating system, for
// tables and arenas of many megabytes. On Linux they are asked for as large
// pages (PageMemoryPosix.cpp says why), and single blocks come touched from
// a helper thread (ReadyBlocks.h): first-touch faults are a large part of
// building a tree of a million files.

// What the system hands out whole (a power of two): a block step, or an
// allocation region.
size_t PageMemoryGranularity();
// Returns bytes (at least 1) rounded up to the granularity, or 0 when that
// does not fit a size_t.
size_t PageMemoryRoundUp(size_t bytes);
// Zero-filled memory of PageMemoryRoundUp(bytes), or null when the system
// has none to give. forDirectWrites: memory that writes past the system's
// cache go from, whose every page the system pins for each such write, so
// it comes in large pages wherever the system has them.
void* AllocatePageMemory(size_t bytes, bool forDirectWrites = false);
// Returns what AllocatePageMemory gave for the same bytes.
void FreePageMemory(void* memory, size_t bytes);

// Owns one such block.
class PageBuffer {
public:
    PageBuffer() : memory_(nullptr), bytes_(0) {}
    ~PageBuffer() { Reset(); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    // Replaces the block with a zero-filled one of at least bytes
    // (AllocatePageMemory); throws std::bad_alloc when there is none.
    void* Allocate(size_t bytes, bool forDirectWrites = false);
    void Reset();
    void* Get() const { return memory_; }

private:
    void* memory_;
    size_t bytes_;
};
