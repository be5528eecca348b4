#pragma once
// The root directory's entry for the undo data kept in the volume: the file
// vuzazeduvu-undo.bin, hidden, system and read-only. Its place is kept while
// the root is written, and its first cluster and size filled in once the
// undo data's size is known and its clusters are chosen.
#include <cstdint>

#include "engine/fat32/Layout.h"

class CWriteJournal;
class DirWriter;
struct FILE_ITEM;

// Two long-name entries and the short entry.
const uint32_t kUndoEntryBytes = 3 * fat32::kDirEntrySize;

struct UndoEntryPlace {
    bool wanted = false;
    fat32::ShortNameField shortName{};
    // Where the short entry landed: its cluster and byte offset.
    uint32_t cluster = 0;
    uint32_t offset = 0;
};

// Refuses (SimpleException) a root folder that holds an item of that name
// already, and picks a short name (VUZAZE~N.BIN) no item of the root has.
// The root's items must have their FAT32 names.
void ChooseUndoEntryName(const FILE_ITEM& root, UndoEntryPlace* place);

// Appends the entry set with stand-in values for first cluster and size, and
// notes where its short entry lies. Times are the root folder's.
void AppendUndoEntry(DirWriter& writer, const FILE_ITEM& root, UndoEntryPlace* place);

// Fills in the first cluster and size in the recorded root directory.
void PatchUndoEntry(CWriteJournal& journal, const UndoEntryPlace& place, uint32_t firstCluster, uint32_t size);
