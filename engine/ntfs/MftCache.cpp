/*
 * Answers small reads of the MFT from a direct-mapped cache: a block's number modulo the block
 * count gives its only slot, so a new block replaces whatever was there. A read first has the
 * layout and the source matched to the request, then fills the slot if it holds another block,
 * then copies out of it. A false return leaves the destination untouched.
 */
#include "engine/ntfs/MftCache.h"

#include <cstring>

#include "engine/ntfs/AttrBase.h"

void MftCache::Clear() {
    for (uint32_t i = 0; i < blockCount_; ++i)
        blocks_[i].valid = false;
}

// Sizes the blocks for this cluster size: a whole number of clusters, so that
// a block read never splits one. Clusters too big for a few blocks in the
// cache are not cached.
bool MftCache::Prepare(const CAttrBase& mftData, uint32_t clusterSize) {
    if (clusterSize == 0 || clusterSize > kCacheBytes / 4)
        return false;
    // 4 KiB clusters go 16 to a block, giving 64 KiB blocks and 16 slots; a 128 KiB cluster is a
    // block by itself, with 8 slots.
    const uint32_t clustersPerBlock = clusterSize >= kBlockTarget ? 1 : kBlockTarget / clusterSize;
    const uint32_t blockBytes = clustersPerBlock * clusterSize;
    if (blockBytes != blockBytes_) {
        blockBytes_ = blockBytes;
        blockCount_ = kCacheBytes / blockBytes;
        blocks_.reset(new Block[blockCount_]);
        storage_.Allocate(static_cast<size_t>(blockCount_) * blockBytes_);
        // The new blocks' valid flags are not initialized; the null source forces the branch
        // below, which clears them.
        source_ = nullptr;
    }
    if (source_ != &mftData) {
        source_ = &mftData;
        for (uint32_t i = 0; i < blockCount_; ++i)
            blocks_[i].valid = false;
    }
    return true;
}

bool MftCache::Read(CAttrBase& mftData, uint32_t clusterSize, uint64_t byteOffset, uint8_t* destination,
                    uint32_t length) {
    if (length == 0 || !Prepare(mftData, clusterSize))
        return false;
    const uint64_t blockNumber = byteOffset / blockBytes_;
    const uint64_t start = blockNumber * blockBytes_;
    const uint64_t within = byteOffset - start;
    if (length > blockBytes_ - within)
        return false;
    const size_t slot = static_cast<size_t>(blockNumber % blockCount_);
    Block& block = blocks_[slot];
    uint8_t* bytes = static_cast<uint8_t*>(storage_.Get()) + slot * blockBytes_;
    if (!block.valid || block.start != start) {
        uint32_t delivered = 0;
        // A failed read leaves the slot invalid, so the next request for this block tries again.
        block.valid = mftData.ReadBytes(&start, bytes, blockBytes_, &delivered);
        block.start = start;
        block.bytes = delivered;
        if (!block.valid)
            return false;
    }
    if (within + length > block.bytes)
        return false;
    std::memcpy(destination, bytes + within, length);
    return true;
}
