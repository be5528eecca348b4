#include "engine/ntfs/IndexBlock.h"

#include <cstring>

#include "engine/ntfs/Fixup.h"
#include "engine/ntfs/IndexAlloc.h"

using namespace ntfs;

bool ReadBlock(uint64_t blockNumber, CAttr_IndexAlloc* allocation, CIndexBlock* block) {
    if (blockNumber >= allocation->blockCount)
        return false;
    block->RemoveAll();
    block->entriesComplete = false;
    const uint32_t size = allocation->indexBlockSize;
    block->blockBuffer.reset(new uint8_t[size]);
    block->blockSize = size;
    uint8_t* buffer = block->blockBuffer.get();
    const uint64_t offset = blockNumber * size;  // below the data size: no overflow
    uint32_t delivered = 0;
    if (!allocation->ReadBytes(&offset, buffer, size, &delivered) || delivered != size ||
        std::memcmp(buffer + kBlockSignature, "INDX", 4) != 0)
        return false;
    if (!ApplyFixups(buffer, size, kBlockUsaOffset, allocation->sectorBytes))
        return false;
    block->entriesComplete = WalkIndexEntries(ByteView(buffer, size), kBlockHeader, *block);
    return true;
}
