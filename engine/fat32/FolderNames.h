#pragma once
// Names that meet in one folder. FAT drivers look names up without regard to
// letter case, long and short names alike: two items whose names differ
// only in case (or one's long name that is another's short name) leave one
// of them unreachable, and a converter could not give both their names.
#include <cstdint>
#include <string>

class FatTree;

// The short name of an item as UTF-16 text without case flags ("README.TXT").
// False when its bytes are no text in the OEM code page.
bool ShortNameUnits(const uint8_t* name11, std::u16string* units);

// Whether two children of folder meet on a name; *first and *second are
// then the two, in directory order.
bool FindNameCollision(const FatTree& tree, uint32_t folder, uint32_t* first, uint32_t* second);
