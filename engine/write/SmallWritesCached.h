#pragma once
// A conversion that writes little writes it all through the system's cache.
// Large aligned writes otherwise go past it (VolumeDevicePosix.cpp), one at
// a time, each waiting for the disk; through the cache the disk writes while
// the conversion fills the next buffers, and the flush that ends each step
// waits only for what is left. That wins while the bytes are few (measured
// side by side: 20,000 files, 31 MiB written, 1.04x to 1.10x as fast;
// 100,000 files, 108 MiB, 1.18x), and loses when they are many: a million
// files' gigabyte, all cached, took twice as long, copying into fresh cache
// pages. Every step still ends in a checked flush, so the order on disk and
// the errors seen are the same either way.
#include <cstdint>

#include "engine/volume/VolumeDevice.h"

class SmallWritesCached {
public:
    static const uint64_t kMostSectors = (uint64_t{128} << 20) / CVolumeDevice::kSectorSize;

    // sectors: everything the conversion is about to write.
    SmallWritesCached(CVolumeDevice* device, uint64_t sectors) : device_(device), was_(device->cacheWrites) {
        if (sectors <= kMostSectors)
            device->cacheWrites = true;
    }
    ~SmallWritesCached() { device_->cacheWrites = was_; }
    SmallWritesCached(const SmallWritesCached&) = delete;
    SmallWritesCached& operator=(const SmallWritesCached&) = delete;

private:
    CVolumeDevice* device_;
    const bool was_;
};
