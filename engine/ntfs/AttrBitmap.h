#pragma once
#include <memory>

#include "engine/ntfs/AttrBase.h"

// $BITMAP, of which the scan reads a directory's "$I30" bitmap: bit b set
// means index block b is in use.
template <typename Storage>
class CAttr_Bitmap : public Storage {
public:
    CAttr_Bitmap(uint8_t* header, uint32_t length, CFileRecord* record);

    // Whether bit is set; false where the bitmap is too short or unreadable.
    bool IsBitSet(uint64_t bit);

    uint64_t bitmapSize;              // bytes
    std::unique_ptr<uint8_t[]> copy;  // resident form only

private:
    // Consecutive index blocks share a byte: keep the last one read.
    uint64_t cachedOffset_ = ~uint64_t{0};
    uint8_t cachedByte_ = 0;
};
