#pragma once
#include <cstdint>

class CAttrBase;
class CFileRecord;

// Builds the object for the attribute at header (length bytes, inside the
// record's buffer). An $ATTRIBUTE_LIST is followed at once. Returns null when
// the attribute is malformed: a header, value or name that would reach outside
// it, or a value too short for the fields its type is read for.
CAttrBase* CreateAttribute(uint8_t* header, uint32_t length, CFileRecord* record);
