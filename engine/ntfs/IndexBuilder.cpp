#include "engine/ntfs/IndexBuilder.h"

#include <cstring>

#include "engine/ntfs/Fixup.h"
#include "engine/ntfs/WriteLayout.h"

using namespace ntfs;

namespace {

const uint16_t kBlockUsn = 1;
const uint64_t kNoChild = ~uint64_t{0};

// Where entries start inside a block, measured from the index header.
uint32_t BlockEntriesOffset(uint32_t blockSize) {
    return Align8(kBlockUsa + 2 * (1 + blockSize / kUpdateSequenceStride)) - kBlockHeader;
}

// An entry of one tree level: its bytes (no child pointer) and the node
// below it holding the keys before it, or kNoChild on the leaf level.
struct LevelItem {
    const std::vector<uint8_t>* entry;
    uint64_t child;
};

uint32_t EntrySize(const std::vector<uint8_t>& entry, bool withChild) {
    return static_cast<uint32_t>(entry.size()) + (withChild ? 8 : 0);
}

// Writes entries and the end entry after an index header; returns the bytes used.
uint32_t PutEntries(uint8_t* at, const LevelItem* items, size_t count, uint64_t endChild,
                    const IndexShape& shape) {
    uint32_t offset = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::vector<uint8_t>& entry = *items[i].entry;
        const bool hasChild = items[i].child != kNoChild;
        const uint32_t size = EntrySize(entry, hasChild);
        std::memcpy(at + offset, entry.data(), entry.size());
        PutLe16(at + offset + kEntryLength, static_cast<uint16_t>(size));
        if (hasChild) {
            at[offset + kEntryFlags] |= kEntryHasChild;
            PutLe64(at + offset + size - 8, IndexBlockVcn(shape, items[i].child));
        }
        offset += size;
    }
    const bool endHasChild = endChild != kNoChild;
    const uint32_t endSize = kEntryHeaderSize + (endHasChild ? 8 : 0);
    PutLe16(at + offset + kEntryLength, static_cast<uint16_t>(endSize));
    at[offset + kEntryFlags] = static_cast<uint8_t>(kEntryIsLast | (endHasChild ? kEntryHasChild : 0));
    if (endHasChild)
        PutLe64(at + offset + endSize - 8, IndexBlockVcn(shape, endChild));
    return offset + endSize;
}

void PutIndexHeader(uint8_t* header, uint32_t entriesOffset, uint32_t used, uint32_t allocated, bool children) {
    PutLe32(header + kHeaderEntriesOffset, entriesOffset);
    PutLe32(header + kHeaderBytesInUse, entriesOffset + used);
    PutLe32(header + kHeaderAllocated, allocated);
    header[kHeaderFlags] = children ? kHeaderHasChildren : 0;
}

std::vector<uint8_t> BlockWith(const IndexShape& shape, uint64_t block, const LevelItem* items, size_t count,
                               uint64_t endChild) {
    std::vector<uint8_t> out(shape.blockSize, 0);
    uint8_t* b = out.data();
    std::memcpy(b, "INDX", 4);
    PutLe16(b + kBlockUsaOffset, kBlockUsa);
    PutLe16(b + kBlockUsaCount, static_cast<uint16_t>(1 + shape.blockSize / kUpdateSequenceStride));
    PutLe64(b + kBlockVcn, IndexBlockVcn(shape, block));
    const uint32_t entriesOffset = BlockEntriesOffset(shape.blockSize);
    const uint32_t used = PutEntries(b + kBlockHeader + entriesOffset, items, count, endChild, shape);
    PutIndexHeader(b + kBlockHeader, entriesOffset, used, shape.blockSize - kBlockHeader,
                   endChild != kNoChild);
    return out;
}

uint32_t LevelBytes(const std::vector<LevelItem>& level, uint64_t endChild) {
    uint32_t total = kEntryHeaderSize + (endChild != kNoChild ? 8 : 0);
    for (const LevelItem& item : level)
        total += EntrySize(*item.entry, item.child != kNoChild);
    return total;
}

std::vector<uint8_t> RootWith(const IndexShape& shape, const std::vector<LevelItem>& level, uint64_t endChild) {
    const uint32_t used = LevelBytes(level, endChild);
    std::vector<uint8_t> out(kRootHeader + kIndexHeaderSize + used, 0);
    uint8_t* r = out.data();
    PutLe32(r + kRootIndexedType, shape.indexedType);
    PutLe32(r + kRootCollation, shape.collation);
    PutLe32(r + kRootBlockSize, shape.blockSize);
    r[kRootClustersPerBlock] = static_cast<uint8_t>(shape.blockSize >= shape.clusterSize
                                                        ? shape.blockSize / shape.clusterSize
                                                        : shape.blockSize / kUpdateSequenceStride);
    PutEntries(r + kRootHeader + kIndexHeaderSize, level.data(), level.size(), endChild, shape);
    PutIndexHeader(r + kRootHeader, kIndexHeaderSize, used, kIndexHeaderSize + used, endChild != kNoChild);
    return out;
}

}  // namespace

std::vector<uint8_t> MakeIndexEntry(uint64_t fileReference, const std::vector<uint8_t>& key) {
    std::vector<uint8_t> entry(Align8(kEntryHeaderSize + key.size()), 0);
    PutLe64(entry.data() + kEntryRecord, fileReference);
    PutLe16(entry.data() + kEntryLength, static_cast<uint16_t>(entry.size()));
    PutLe16(entry.data() + kEntryKeyLength, static_cast<uint16_t>(key.size()));
    std::memcpy(entry.data() + kEntryKey, key.data(), key.size());
    return entry;
}

std::vector<uint8_t> MakeViewIndexEntry(const std::vector<uint8_t>& key, const std::vector<uint8_t>& data) {
    const uint32_t dataOffset = kEntryHeaderSize + static_cast<uint32_t>(key.size());
    std::vector<uint8_t> entry(Align8(dataOffset + data.size()), 0);
    PutLe16(entry.data() + kEntryDataOffset, static_cast<uint16_t>(dataOffset));
    PutLe16(entry.data() + kEntryDataLength, static_cast<uint16_t>(data.size()));
    PutLe16(entry.data() + kEntryLength, static_cast<uint16_t>(entry.size()));
    PutLe16(entry.data() + kEntryKeyLength, static_cast<uint16_t>(key.size()));
    std::memcpy(entry.data() + kEntryKey, key.data(), key.size());
    std::memcpy(entry.data() + dataOffset, data.data(), data.size());
    return entry;
}

uint64_t IndexBlockVcn(const IndexShape& shape, uint64_t block) {
    // Child pointers count clusters, or 512-byte units when a cluster holds
    // more than one block.
    const uint32_t unit = shape.clusterSize <= shape.blockSize ? shape.clusterSize : kUpdateSequenceStride;
    return block * (shape.blockSize / unit);
}

uint32_t RootValueSize(const std::vector<std::vector<uint8_t>>& entries, bool withChildren) {
    uint32_t total = kRootHeader + kIndexHeaderSize + kEntryHeaderSize + (withChildren ? 8 : 0);
    for (const std::vector<uint8_t>& entry : entries)
        total += EntrySize(entry, withChildren);
    return total;
}

bool BuildIndex(const IndexShape& shape, const std::vector<std::vector<uint8_t>>& entries, uint32_t rootCapacity,
                const std::function<uint32_t(size_t blocks)>& rootCapacityLarge, BuiltIndex* out) {
    out->blocks.clear();
    std::vector<LevelItem> level;
    level.reserve(entries.size());
    for (const std::vector<uint8_t>& entry : entries)
        level.push_back({&entry, kNoChild});
    uint64_t endChild = kNoChild;
    if (kRootHeader + kIndexHeaderSize + LevelBytes(level, endChild) <= rootCapacity) {
        out->rootValue = RootWith(shape, level, endChild);
        return true;
    }
    const uint32_t blockRoom = shape.blockSize - kBlockHeader - BlockEntriesOffset(shape.blockSize);
    for (;;) {
        // Pack this level into blocks; the entry after each full block goes up
        // as the separator, pointing at that block.
        std::vector<LevelItem> upper;
        const size_t count = level.size();
        const bool withChildren = endChild != kNoChild;
        const uint32_t endSize = kEntryHeaderSize + (withChildren ? 8 : 0);
        uint64_t upperEnd = kNoChild;
        size_t first = 0;
        for (;;) {
            size_t last = first;
            uint32_t used = endSize;
            while (last < count && used + EntrySize(*level[last].entry, withChildren) <= blockRoom) {
                used += EntrySize(*level[last].entry, withChildren);
                ++last;
            }
            if (last == first)
                return false;  // an entry larger than a block: no NTFS name makes one
            const uint64_t block = out->blocks.size();
            if (last == count) {
                out->blocks.push_back(BlockWith(shape, block, level.data() + first, last - first, endChild));
                upperEnd = block;
                break;
            }
            // A separator needs a block after it: when it would be the last
            // entry, this block gives up its own last entry instead.
            if (last + 1 == count) {
                if (last - first < 2)
                    return false;
                --last;
            }
            out->blocks.push_back(BlockWith(shape, block, level.data() + first, last - first, level[last].child));
            upper.push_back({level[last].entry, block});
            first = last + 1;
        }
        endChild = upperEnd;
        level.swap(upper);
        const uint32_t capacity = rootCapacityLarge(out->blocks.size());
        if (kRootHeader + kIndexHeaderSize + LevelBytes(level, endChild) <= capacity) {
            out->rootValue = RootWith(shape, level, endChild);
            return true;
        }
    }
}

void ProtectIndexBlocks(BuiltIndex& index) {
    for (std::vector<uint8_t>& block : index.blocks)
        ProtectWithFixups(block.data(), static_cast<uint32_t>(block.size()), kBlockUsa, kUpdateSequenceStride,
                          kBlockUsn);
}

std::vector<uint8_t> EmptyIndexBlock(const IndexShape& shape, uint64_t block) {
    std::vector<uint8_t> out = BlockWith(shape, block, nullptr, 0, kNoChild);
    ProtectWithFixups(out.data(), shape.blockSize, kBlockUsa, kUpdateSequenceStride, kBlockUsn);
    return out;
}
