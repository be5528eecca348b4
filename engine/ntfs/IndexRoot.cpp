#include "engine/ntfs/IndexRoot.h"

using namespace ntfs;

CAttr_IndexRoot::CAttr_IndexRoot(uint8_t* header, uint32_t length, CFileRecord* record)
    : CAttrResident(header, length, record), rootValue(value), entriesComplete(false) {
    if (IndexedType() == kTypeFileName)
        entriesComplete = WalkIndexEntries(ValueView(), kRootHeader, *this);
}
