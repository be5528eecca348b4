#include "engine/ntfs/IndexBlock.h"

#include <cstring>

#include "engine/ntfs/Fixup.h"
#include "engine/ntfs/IndexAlloc.h"

using namespace ntfs;

namespace {

// A fresh buffer of the block's size in block, the entries cleared.
uint8_t* ResetBlock(const CAttr_IndexAlloc& allocation, CIndexBlock* block) {
    block->RemoveAll();
    block->entriesComplete = false;
    block->blockSize = allocation.indexBlockSize;
    block->blockBuffer.reset(new uint8_t[block->blockSize]);
    return block->blockBuffer.get();
}

// The block's bytes are in its buffer: checks and fixes them up, and walks
// the entries.
bool ParseBuffer(CIndexBlock* block) {
    uint8_t* buffer = block->blockBuffer.get();
    const uint32_t size = block->blockSize;
    if (std::memcmp(buffer + kBlockSignature, "INDX", 4) != 0)
        return false;
    if (!ApplyFixups(buffer, size, kBlockUsaOffset, kUpdateSequenceStride))
        return false;
    block->entriesComplete = WalkIndexEntries(ByteView(buffer, size), kBlockHeader, *block);
    return true;
}

}  // namespace

bool ReadBlock(uint64_t blockNumber, CAttr_IndexAlloc* allocation, CIndexBlock* block) {
    if (blockNumber >= allocation->blockCount)
        return false;
    uint8_t* buffer = ResetBlock(*allocation, block);
    const uint32_t size = block->blockSize;
    const uint64_t offset = blockNumber * size;  // below the data size: no overflow
    uint32_t delivered = 0;
    if (!allocation->ReadBytes(&offset, buffer, size, &delivered) || delivered != size)
        return false;
    return ParseBuffer(block);
}

bool ParseBlock(const uint8_t* bytes, const CAttr_IndexAlloc& allocation, CIndexBlock* block) {
    std::memcpy(ResetBlock(allocation, block), bytes, allocation.indexBlockSize);
    return ParseBuffer(block);
}
