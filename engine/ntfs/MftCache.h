#pragma once
#include <cstdint>
#include <memory>

#include "common/PageMemory.h"

class CAttrBase;

// The MFT's bytes in blocks of whole clusters, a few blocks kept. Records are
// read one at a time, several to a cluster (four 1 KiB records to a 4 KiB
// cluster): read through here, each cluster comes from the device once
// while the records are taken in about disk order, as a directory's usually
// are.
class MftCache {
public:
    // Copies length bytes of the MFT's $DATA from byteOffset into destination.
    // False when they do not lie in one block that reads whole: the caller
    // then reads them on their own, so that an unreadable cluster fails only
    // the records in it, as without the cache.
    bool Read(CAttrBase& mftData, uint32_t clusterSize, uint64_t byteOffset, uint8_t* destination,
              uint32_t length);
    // Forgets every block: the runs they were read through have changed.
    void Clear();

private:
    static const uint32_t kBlockTarget = 64 * 1024;
    static const uint32_t kCacheBytes = 1024 * 1024;

    struct Block {
        uint64_t start;
        uint32_t bytes;  // fewer than blockBytes_ at the end of the MFT
        bool valid;
    };

    bool Prepare(const CAttrBase& mftData, uint32_t clusterSize);

    const CAttrBase* source_ = nullptr;
    uint32_t blockBytes_ = 0;
    uint32_t blockCount_ = 0;
    std::unique_ptr<Block[]> blocks_;
    // Page memory: a megabyte from the heap costs 256 first-touch faults,
    // which on some virtual machines take longer than reading the MFT of
    // 20,000 files through it.
    PageBuffer storage_;
};
