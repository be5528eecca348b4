#include "engine/ntfs/DirectoryIndex.h"

#include <vector>

#include "engine/ntfs/AttrBitmap.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/IndexAlloc.h"
#include "engine/ntfs/IndexBlock.h"
#include "engine/ntfs/IndexRoot.h"

using namespace ntfs;

namespace {

const char16_t kIndexName[] = u"$I30";
const uint64_t kTrailingBitsChecked = 64 * 1024;

// The directory's "$I30" bitmap, resident or not.
class BlockBitmap {
public:
    explicit BlockBitmap(const CFileRecord& directory) : resident_(nullptr), nonResident_(nullptr) {
        for (CSList<CAttrBase>::Node* node = directory.attrLists[kSlotBitmap].head; node; node = node->next) {
            if (!node->item->HasName(kIndexName))
                continue;
            if (node->item->IsNonResident())
                nonResident_ = static_cast<CAttr_Bitmap<CAttrNonResident>*>(node->item);
            else
                resident_ = static_cast<CAttr_Bitmap<CAttrResident>*>(node->item);
            return;
        }
    }
    bool Exists() const { return resident_ || nonResident_; }
    uint64_t Bits() const {
        const uint64_t bytes = resident_ ? resident_->bitmapSize : nonResident_ ? nonResident_->bitmapSize : 0;
        return bytes > (~uint64_t{0} >> 3) ? ~uint64_t{0} : bytes * 8;
    }
    bool IsBitSet(uint64_t bit) {
        return resident_ ? resident_->IsBitSet(bit) : nonResident_ ? nonResident_->IsBitSet(bit) : false;
    }

private:
    CAttr_Bitmap<CAttrResident>* resident_;
    CAttr_Bitmap<CAttrNonResident>* nonResident_;
};

// The directory's index blocks, read a window of up to 64 KiB at a time:
// a folder of thousands of files has hundreds of blocks, mostly in one run.
// A window that does not read whole leaves each block to a read of its own,
// so that an unreadable cluster fails only the blocks in it.
class BlockWindow {
public:
    explicit BlockWindow(CAttr_IndexAlloc* allocation) : allocation_(allocation) {}

    bool Read(uint64_t blockNumber, CIndexBlock* block) {
        if (!Holds(blockNumber) && blockNumber >= singleUntil_)
            Fill(blockNumber);
        if (!Holds(blockNumber))
            return ReadBlock(blockNumber, allocation_, block);
        const size_t at = static_cast<size_t>(blockNumber - first_) * allocation_->indexBlockSize;
        return ParseBlock(bytes_.data() + at, *allocation_, block);
    }

private:
    static const uint32_t kWindowBytes = 64 * 1024;

    bool Holds(uint64_t blockNumber) const { return blockNumber >= first_ && blockNumber - first_ < count_; }

    void Fill(uint64_t blockNumber) {
        const uint32_t size = allocation_->indexBlockSize;
        count_ = 0;
        if (size == 0 || blockNumber >= allocation_->blockCount)
            return;
        const uint64_t left = allocation_->blockCount - blockNumber;
        const uint32_t fit = size < kWindowBytes ? kWindowBytes / size : 1;
        const uint32_t blocks = left < fit ? static_cast<uint32_t>(left) : fit;
        bytes_.resize(static_cast<size_t>(blocks) * size);
        const uint64_t offset = blockNumber * size;  // below the data size: no overflow
        uint32_t delivered = 0;
        if (!allocation_->ReadBytes(&offset, bytes_.data(), blocks * size, &delivered) ||
            delivered != blocks * size) {
            singleUntil_ = blockNumber + blocks;  // the bad cluster is read once per block, not per window
            return;
        }
        first_ = blockNumber;
        count_ = blocks;
    }

    CAttr_IndexAlloc* allocation_;
    std::vector<uint8_t> bytes_;
    uint64_t first_ = 0;
    uint64_t count_ = 0;
    uint64_t singleUntil_ = 0;  // blocks before it are read one by one
};

}  // namespace

void EnumerateDirectory(CFileRecord& directory, IIndexVisitor& visitor) {
    CAttr_IndexRoot* root = static_cast<CAttr_IndexRoot*>(directory.FirstAttribute(kSlotIndexRoot));
    if (!root || root->IndexedType() != kTypeFileName)
        return;
    if (!root->entriesComplete)
        visitor.IndexDamaged(kIndexRootList);
    visitor.VisitEntries(*root);
    if (!root->HasBlocks())
        return;
    // A root that points to blocks in a directory without any, or whose
    // blocks cannot be located, is damaged: the members in the blocks would
    // be lost without a word, and their clusters counted as free.
    CAttr_IndexAlloc* allocation =
        static_cast<CAttr_IndexAlloc*>(directory.FirstAttribute(kSlotIndexAllocation));
    if (!allocation || !allocation->RunsValid()) {
        visitor.IndexDamaged(0);
        return;
    }
    BlockBitmap bitmap(directory);
    if (!bitmap.Exists() || !allocation->FitsDevice()) {
        visitor.IndexDamaged(0);
        return;
    }
    BlockWindow window(allocation);
    for (uint64_t blockNumber = 0; blockNumber < allocation->blockCount; ++blockNumber) {
        if (!bitmap.IsBitSet(blockNumber))
            continue;
        CIndexBlock block;
        if (!window.Read(blockNumber, &block) || !block.entriesComplete) {
            visitor.IndexDamaged(blockNumber);
            continue;
        }
        visitor.VisitEntries(block);
    }
    // Blocks in use that the allocation does not hold (a damaged run list
    // gives no blocks at all) are members that cannot be read.
    // (Bitmaps are a few bytes; a damaged size from disk is not walked to its end.)
    const uint64_t bits = bitmap.Bits();
    const uint64_t limit = allocation->blockCount + kTrailingBitsChecked;
    for (uint64_t bit = allocation->blockCount; bit < bits && bit < limit; ++bit) {
        if (bitmap.IsBitSet(bit)) {
            visitor.IndexDamaged(bit);
            break;
        }
    }
}
