#pragma once
#include <cstddef>
#include <cstdint>

#include "common/PageMemory.h"

// Memory for large writes, aligned so that the device may write it straight
// to the disk past the system's cache (VolumeDevicePosix.cpp). Zero-filled.
// Page memory, not the heap: a buffer of a megabyte is one block the helper
// has ready, not hundreds of fresh small pages (PageMemory.h).
class TransferBuffer {
public:
    // The largest logical block of common disks, and the block of the file
    // systems images live on. Page memory starts on a multiple of its
    // granularity, which is larger.
    static const size_t kAlignment = 4096;

    // direct: the buffer is written from past the cache (large pages,
    // PageMemory.h). Throws std::bad_alloc when the system has no memory to
    // give.
    explicit TransferBuffer(size_t bytes, bool direct = false)
        : data_(static_cast<uint8_t*>(memory_.Allocate(bytes, direct))) {}

    uint8_t* data() const { return data_; }

private:
    PageBuffer memory_;
    uint8_t* data_;
};
