#pragma once
#include "engine/ntfs/AttrBase.h"

// $INDEX_ALLOCATION: the directory's index blocks, one stream.
class CAttr_IndexAlloc : public CAttrNonResident {
public:
    CAttr_IndexAlloc(uint8_t* header, uint32_t length, CFileRecord* record);

    uint64_t blockCount;
};
