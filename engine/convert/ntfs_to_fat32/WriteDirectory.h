#pragma once
// Writes the scanned tree's directories in FAT32 form, depth first: each
// directory's chain is allocated before its subdirectories', and each
// subdirectory is written before its parent's entry that points to it.
#include <cstdint>

class NFat;
struct FILE_ITEM;

// Writes directory (the root item, or a subdirectory item) and everything
// below it; returns its first cluster. The root gets the label entry (when
// label is not null), any other directory "." and "..". File entries take
// their first cluster from the chain planned for their data.
uint32_t WriteDirectory(FILE_ITEM* directory, NFat& fat, const FILE_ITEM* parent, const char* label);
