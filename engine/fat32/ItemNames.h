#pragma once
// The names one directory gives its items in FAT32: each item's long name
// and its short (8.3) name. Planning and writing both ask here, so the
// clusters a directory is planned with are the clusters its entries fill.
#include <string>
#include <vector>

#include "engine/fat32/Layout.h"

struct FILE_ITEM;
class CAttr_FileName;
class CFileRecord;

struct ItemName {
    const FILE_ITEM* item;
    // The long name written as long-name entries; empty when the link's name
    // is itself the DOS name in upper case (one short entry says it all).
    std::wstring longName;
    fat32::ShortNameField shortName;
};

// Every item of the sibling list firstChild, in list order. Each link uses
// the name of the directory entry the scan reached it through, and only the
// DOS name paired with that link; an item without one gets a generated short
// name. Throws SimpleException (code 1) for a name that FAT cannot hold, and
// for a POSIX name that FAT could not tell from a neighbour's (LongNameRules.h).
std::vector<ItemName> DirectoryNames(const FILE_ITEM* firstChild);

// Bytes of an item's entry set: its long-name entries and its short entry.
size_t ItemEntrySetSize(const ItemName& name);
