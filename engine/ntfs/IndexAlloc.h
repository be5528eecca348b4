#pragma once
#include "engine/ntfs/AttrBase.h"

// $INDEX_ALLOCATION: the directory's index blocks, one stream.
class CAttr_IndexAlloc : public CAttrNonResident {
public:
    CAttr_IndexAlloc(uint8_t* header, uint32_t length, CFileRecord* record);

    // Whether the blocks the data size names could all lie on the device; a
    // damaged size naming billions of blocks would make the walk endless.
    bool FitsDevice() const;

    uint64_t blockCount;
};
