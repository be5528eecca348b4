#pragma once
// The undo reader's fuzz target: the undo data kept in a volume read as the
// hostile input it may be (a USB stick anyone may have written).
//
// An input is a volume in the layout of FuzzEntry.h. Its seeds
// (undo-seeds/, written by make_undo_seeds) are volumes converted in memory
// from the conversion target's seeds, finished or with the boot sector
// still NTFS (a conversion stopped just before its last write), so that the
// locator, the links of the undo area and the stream are all there to be
// changed. On it runs what the wizard's start-up and `undo TARGET` run:
// FindUndoData and UndoDataBegins, then the undo itself, with writes
// allowed. Refusals are fine. Aborts the process on a write outside the
// volume (MemoryVolume), on more than kMostStartUpSectors sectors read by
// the start-up's look, and on an undo that throws after its first write:
// the memory volume never fails a write, so every check must come before.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/convert/ntfs_to_fat32/ConvertJob.h"

class MemoryVolume;

// The locator and the boot sector, the first link and the stream's header.
const uint64_t kMostStartUpSectors = 4;

struct UndoFuzzOutcome {
    UndoState state = UndoState::kNone;
    bool begins = false;   // UndoDataBegins
    std::string refusal;   // the undo's sentence, empty when it put the volume back
};

UndoFuzzOutcome RunUndoFuzzInput(const uint8_t* data, size_t size);

// The volume as an input of the layout of FuzzEntry.h: every sector that is
// not all zeros, in runs.
std::string EncodeFuzzVolume(const MemoryVolume& volume);
