#pragma once
#include <cstdint>

class CAttrBase;
class CFileRecord;

// Builds the object for the attribute at header (length bytes, inside the
// record's buffer). An $ATTRIBUTE_LIST is followed at once. Returns null when
// the attribute is malformed: a type that is not a slot's exact type, a form
// its type cannot have, a header, value or name that would reach outside it,
// or a value too short for the fields its type is read for.
CAttrBase* CreateAttribute(uint8_t* header, uint32_t length, CFileRecord* record);

// Whether an attribute of this type belongs in its type slot, in a record or
// named by an attribute list: only the exact type of a slot (a multiple of
// 16) does. The typed classes are chosen by the exact type, and a type such
// as 0x35 filed under $FILE_NAME's slot would later be read as one.
bool IsSlotType(uint32_t type);

// Whether an attribute of this type may take this form. The small fixed
// structures are always resident and a directory's index blocks never are;
// anything else may be either.
bool FormAllowed(uint32_t type, bool nonResident);
