#pragma once
// The NTFS names of a FAT32 item. NTFS indexes a Win32 name and, beside
// it, an 8.3 DOS name, or one name that is both when the Win32 name is the
// DOS name but for letter case ("Makefile" and MAKEFILE, "notes.txt" from
// case flags): that name keeps the Win32 name's case, as Windows and ntfs-3g
// keep such names. A DOS name on NTFS is stricter than a FAT short name:
// upper case by NTFS's own case table ($UpCase), no blank, none of
// " * + , / : ; < = > ? [ \ ] |. A short name that fails that cannot be kept
// as a DOS name; the item keeps its long name alone.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ntfs/WriteInput.h"

// Sets item->name, dosName and nameIsDos from the name the FAT32 tree shows
// (the long name, else the short name in the letter case its case flags
// give) and the entry's 11 short-name bytes. Returns false when the short
// name could not be kept as a DOS name (not a valid NTFS DOS name, or no
// text in the OEM code page).
bool SetNtfsNames(std::u16string shownName, const uint8_t* shortName11, const std::vector<uint16_t>& upcase,
                  ntfs::WriteItem* item);

// A name NTFS lets a Win32 name be: 1 to 255 units, no control character,
// none of " * / : < > ? \ |, not "." or "..".
bool IsNtfsWin32Name(const std::u16string& name);
// An 8.3 name NTFS lets a DOS name be (see above).
bool IsNtfsDosName(const std::u16string& name, const std::vector<uint16_t>& upcase);
