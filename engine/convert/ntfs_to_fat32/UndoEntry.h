#pragma once
// The root directory's entry for the undo data kept in the volume: the file
// vuzazeduvu-undo.bin, hidden, system and read-only. Its first cluster and
// size are known once the undo data's size is known and its clusters are
// chosen, after the root is laid out; the root's entries are made again for
// the writes (WriteDirectory.h), with them.
#include <cstdint>
#include <vector>

#include "engine/fat32/Layout.h"

struct FILE_ITEM;

// Two long-name entries and the short entry.
const uint32_t kUndoEntryBytes = 3 * fat32::kDirEntrySize;

struct UndoEntryPlace {
    bool wanted = false;
    fat32::ShortNameField shortName{};
    // Stand-ins until the undo data's place is known.
    uint32_t firstCluster = 0x0FFFFFFF;
    uint32_t size = 0xFFFFFFFF;
};

// Refuses (SimpleException) a root folder that holds an item of that name
// already, and picks a short name (VUZAZE~N.BIN) no item of the root has.
// The root's items must have their FAT32 names.
void ChooseUndoEntryName(const FILE_ITEM& root, UndoEntryPlace* place);

// The entry set, with the place's first cluster and size. Times are the
// root folder's.
std::vector<uint8_t> MakeUndoEntrySet(const FILE_ITEM& root, const UndoEntryPlace& place);
