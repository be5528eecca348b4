#include "engine/ntfs/AttrBitmap.h"

#include <cstring>

template <typename Storage>
CAttr_Bitmap<Storage>::CAttr_Bitmap(uint8_t* header, uint32_t length, CFileRecord* record)
    : Storage(header, length, record), bitmapSize(this->DataSize()) {}

template <>
CAttr_Bitmap<CAttrResident>::CAttr_Bitmap(uint8_t* header, uint32_t length, CFileRecord* record)
    : CAttrResident(header, length, record), bitmapSize(valueLength) {
    copy.reset(new uint8_t[valueLength ? valueLength : 1]);
    if (valueLength)
        std::memcpy(copy.get(), value, valueLength);
}

template <typename Storage>
bool CAttr_Bitmap<Storage>::IsBitSet(uint64_t bit) {
    const uint64_t byteOffset = bit / 8;
    if (byteOffset >= bitmapSize)
        return false;
    uint8_t byte = 0;
    if (copy) {
        byte = copy[byteOffset];
    } else if (byteOffset == cachedOffset_) {
        byte = cachedByte_;
    } else {
        uint32_t delivered = 0;
        if (!this->ReadBytes(&byteOffset, &byte, 1, &delivered) || delivered != 1)
            return false;
        cachedOffset_ = byteOffset;
        cachedByte_ = byte;
    }
    return (byte >> (bit % 8)) & 1;
}

template class CAttr_Bitmap<CAttrResident>;
template class CAttr_Bitmap<CAttrNonResident>;
