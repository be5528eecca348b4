#pragma once
#include "common/SList.h"
#include "engine/ntfs/AttrBase.h"
#include "engine/ntfs/IndexEntry.h"

// $INDEX_ROOT: the entries that live in the directory's own record.
class CAttr_IndexRoot : public CAttrResident, public CSList<CIndexEntry> {
public:
    CAttr_IndexRoot(uint8_t* header, uint32_t length, CFileRecord* record);

    uint32_t IndexedType() const { return ntfs::Le32(rootValue + ntfs::kRootIndexedType); }
    // Exactly 1: more entries live in index blocks.
    bool HasBlocks() const { return rootValue[ntfs::kRootFlags] == ntfs::kRootHasBlocks; }

    const uint8_t* rootValue;
    // The entry walk reached the entry flagged last (a $FILE_NAME index only).
    bool entriesComplete;
};
