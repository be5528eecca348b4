#pragma once
// FAT short (8.3) names: the 11-byte name field of a directory entry made from
// a DOS name the item already has, and short names generated for long names
// the way Windows generates them, unique within one directory.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/fat32/Layout.h"

// The name field for a DOS name: each character upper-cased and converted to
// the OEM code page (OemCodePage.h), the bytes before its last '.' as the
// base, those after it as the extension, blank padded. A first byte E5 is
// stored as 05, since E5 there marks a deleted entry. False, when the name
// cannot be a short name as it stands: a character the code page lacks or a
// short name cannot hold, more than 8 base or 3 extension bytes, an empty
// base. The item then needs a generated name.
// Names are UTF-16 code units, as the scanned tree keeps them (char16_t) or
// as wide text holds them.
bool DosNameField(const char16_t* name, size_t length, fat32::ShortNameField* field);
bool DosNameField(const wchar_t* name, size_t length, fat32::ShortNameField* field);

// True, with the field in *field, when the long name is itself a valid 8.3 name
// apart from letter case ("readme.txt", "MAKEFILE", "\u00c4rger.txt" in code
// page 437): one to eight bytes of the OEM code page, optionally a dot and one
// to three more, each character a letter, a digit, one of
// $ % ' - _ @ ~ ` ! ( ) { } ^ # & or a character of the code page beyond ASCII.
bool LongNameIsShortName(const char16_t* name, size_t length, fat32::ShortNameField* field);
bool LongNameIsShortName(const wchar_t* name, size_t length, fat32::ShortNameField* field);

// The short names used in one directory. Names are only ever added, which
// lets each basis remember where its search for a free ~N stopped.
class ShortNameSet {
public:
    // Adds the field; false when the set held it already.
    bool Add(const fat32::ShortNameField& field);

    // Windows' rule for a long name that needs a generated short name: spaces
    // and leading dots dropped; the basis is the first six bytes before the
    // last dot (other dots dropped), the extension the first three after it,
    // in whole characters of the OEM code page; letters upper-cased and every
    // character a short name cannot hold (or the code page lacks) replaced by
    // '_'; then "~N" with the lowest N that makes the name unused, the basis
    // cut further, never inside a character, when N has more digits (AB~10,
    // A~100000). The name
    // is added to the set and returned. Throws SimpleException (code 1) only if
    // all N up to 999999 are taken, which a FAT32 directory cannot reach.
    fat32::ShortNameField Generate(const char16_t* longName, size_t length);

private:
    // Open addressing over a power-of-two table, at most half full; a slot
    // whose first byte is zero is empty (no name field starts so: the byte
    // would end the directory).
    size_t SlotOf(const fat32::ShortNameField& field) const;
    std::vector<fat32::ShortNameField> slots_;
    size_t count_ = 0;
    std::unordered_map<std::string, uint32_t> nextTail_;  // basis and extension -> next N to try
    std::vector<uint32_t> points_;                         // Generate's scratch
    std::string tailKey_;
};

// The names of one item as a directory holds it: its long (Win32) name, or
// empty when it has none; the DOS name paired with it, or empty.
struct DirectoryItemName {
    std::wstring longName;
    std::wstring dosName;
};

// The short-name field of every item of one directory, in the given order.
// Items keep their DOS names, unless the name does not fit the OEM code page
// or an earlier item already has the same short name. An item without one
// (or that lost it) gets its long name when that is a valid 8.3 name not
// taken otherwise, else a generated ~N name (from its long name, or from its
// DOS name when it has no other) that differs from every DOS name kept, every
// 8.3-valid long name and every name given before. The result depends only
// on the directory's names, so whoever asks for one directory (the planning
// and the writer) gets the same answer.
std::vector<fat32::ShortNameField> AssignShortNames(const std::vector<DirectoryItemName>& items);

// The same for names kept elsewhere, so that a directory of many items is
// named without copying each name (neither pointer null).
struct DirectoryItemNameRef {
    std::u16string_view longName;
    std::u16string_view dosName;
};
std::vector<fat32::ShortNameField> AssignShortNames(const std::vector<DirectoryItemNameRef>& items);

// The volume label as FAT keeps it: at most 11 bytes in the OEM code page,
// whole characters only, letter case kept, '_' for a character the code
// page lacks.
std::string LabelBytes(const wchar_t* label, size_t length);

// The 8.3 text of a field ("README.TXT", "MAKEFILE") for logs and tests.
std::string ShortNameText(const fat32::ShortNameField& field);
