#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// Memory for large writes, aligned so that the device may write it straight
// to the disk past the system's cache (VolumeDevicePosix.cpp). Zero-filled;
// calloc gives fresh pages without touching them.
class TransferBuffer {
public:
    // The largest logical block of common disks, and the block of the file
    // systems images live on.
    static const size_t kAlignment = 4096;

    explicit TransferBuffer(size_t bytes) : storage_(Allocate(bytes)) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(storage_.get());
        data_ = static_cast<uint8_t*>(storage_.get()) + (kAlignment - address % kAlignment) % kAlignment;
    }

    uint8_t* data() const { return data_; }

private:
    struct Free {
        void operator()(void* memory) const { std::free(memory); }
    };
    static void* Allocate(size_t bytes) {
        void* memory = bytes <= SIZE_MAX - kAlignment ? std::calloc(bytes + kAlignment, 1) : nullptr;
        if (!memory)
            throw std::bad_alloc();
        return memory;
    }

    std::unique_ptr<void, Free> storage_;
    uint8_t* data_;
};
