#pragma once
// Builds an NTFS index (a B-tree of index entries) from entries already in
// collation order: everything in $INDEX_ROOT when it fits, otherwise leaf
// blocks packed in order, each next entry lifted to the level above as the
// separator, level after level until the top level fits the root.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One index entry without its child pointer: header fields, key and (view
// indexes) data, padded to 8 bytes.
std::vector<uint8_t> MakeIndexEntry(uint64_t fileReference, const std::vector<uint8_t>& key);
std::vector<uint8_t> MakeViewIndexEntry(const std::vector<uint8_t>& key, const std::vector<uint8_t>& data);

struct IndexShape {
    uint32_t indexedType;     // 0x30 for $I30, 0 for view indexes
    uint32_t collation;
    uint32_t blockSize;       // bytes per index block
    uint32_t clusterSize;     // sets the VCN unit of child pointers
};

struct BuiltIndex {
    std::vector<uint8_t> rootValue;           // the $INDEX_ROOT value
    std::vector<std::vector<uint8_t>> blocks;  // block i lies at byte i * blockSize of $INDEX_ALLOCATION, no update sequence yet
    bool large() const { return !blocks.empty(); }
};

// rootCapacity: the bytes the $INDEX_ROOT value may take when it holds every
// entry; rootCapacityLarge(blocks): the same once blocks exist (the record then
// also carries $INDEX_ALLOCATION and $BITMAP). Returns false when not even
// the top level of a tree fits.
bool BuildIndex(const IndexShape& shape, const std::vector<std::vector<uint8_t>>& entries, uint32_t rootCapacity,
                const std::function<uint32_t(size_t blocks)>& rootCapacityLarge, BuiltIndex* out);

// The root value size that holds the given entries and an end entry.
uint32_t RootValueSize(const std::vector<std::vector<uint8_t>>& entries, bool withChildren);
// The VCN of index block i, in the unit child pointers use.
uint64_t IndexBlockVcn(const IndexShape& shape, uint64_t block);
// Applies the update sequence to every block of a built index.
void ProtectIndexBlocks(BuiltIndex& index);
// An index block that holds nothing but the end entry.
std::vector<uint8_t> EmptyIndexBlock(const IndexShape& shape, uint64_t block);
