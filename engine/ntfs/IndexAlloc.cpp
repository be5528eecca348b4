#include "engine/ntfs/IndexAlloc.h"

#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/NTFSVolume.h"

CAttr_IndexAlloc::CAttr_IndexAlloc(uint8_t* header, uint32_t length, CFileRecord* record)
    : CAttrNonResident(header, length, record), blockCount(0) {
    const uint64_t dataSize = DataSize();
    if (runsValid && indexBlockSize != 0 && dataSize % indexBlockSize == 0)
        blockCount = dataSize / indexBlockSize;
}

bool CAttr_IndexAlloc::FitsDevice() const {
    return indexBlockSize != 0 && blockCount <= record->volume->DeviceBytes() / indexBlockSize;
}
