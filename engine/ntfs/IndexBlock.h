#pragma once
#include <cstdint>
#include <memory>

#include "common/SList.h"
#include "engine/ntfs/IndexEntry.h"

class CAttr_IndexAlloc;

// One "INDX" block of a directory index, read and fixed up, with its entries.
class CIndexBlock : public CSList<CIndexEntry> {
public:
    CIndexBlock() : blockSize(0), entriesComplete(false) {}

    std::unique_ptr<uint8_t[]> blockBuffer;
    uint32_t blockSize;
    bool entriesComplete;  // the entry walk reached the entry flagged last
};

// Fills block with the entries of index block blockNumber.
bool ReadBlock(uint64_t blockNumber, CAttr_IndexAlloc* allocation, CIndexBlock* block);
// The same from the block's bytes as read (allocation->indexBlockSize of
// them), which are copied.
bool ParseBlock(const uint8_t* bytes, const CAttr_IndexAlloc& allocation, CIndexBlock* block);
