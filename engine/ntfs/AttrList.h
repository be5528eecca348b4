#pragma once
#include "common/SList.h"
#include "engine/ntfs/AttrBase.h"

// $ATTRIBUTE_LIST: names the records that hold a file's attributes when they
// do not fit into its base record. Following the list loads those extension
// records (owned here, since the moved attributes point into their buffers)
// and moves their attributes into the owning record's slots.
template <typename Storage>
class CAttr_AttrList : public Storage {
public:
    CAttr_AttrList(uint8_t* header, uint32_t length, CFileRecord* record);
    ~CAttr_AttrList() override;

    // Called once by the factory, after construction.
    void Follow(CFileRecord* owner);

    CSList<CFileRecord> records;
};
