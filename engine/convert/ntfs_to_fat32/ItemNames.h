#pragma once
// The names one directory gives its items in FAT32: each item's long name
// and its short (8.3) name. Planning gives them and writing uses them, so
// the clusters a directory is planned with are the clusters its entries fill.
#include <cstddef>
#include <cstdint>

struct FILE_ITEM;

// Gives every item of the sibling list firstChild its FAT32 names
// (FILE_ITEM::fatShortName and fatLongEntries). Each link uses the name of
// the directory entry the scan reached it through, and only the DOS name
// paired with that link; an item without one gets a generated short name.
// Throws SimpleException (code 1) for a name that FAT cannot hold, and for a
// POSIX name that FAT could not tell from a neighbour's (LongNameRules.h).
// Planning calls it once per directory; writing uses the names it gave.
// Returns the bytes of the items' entry sets (ItemEntrySetSize), summed while
// the items are at hand.
uint64_t AssignDirectoryNames(FILE_ITEM* firstChild);

// Bytes of an item's entry set, from the names given: its long-name entries
// and its short entry.
size_t ItemEntrySetSize(const FILE_ITEM& item);
