#pragma once
// The round trip of a conversion that keeps its undo data in the volume: after
// an undo from that data, which sectors must hold their old bytes again.
//
// The undo data holds the old contents of every sector NTFS uses that the
// conversion writes (its metadata, the FAT area, the boot sectors, the
// locator at sector 15), but of the sectors it writes in clusters NTFS's
// $Bitmap marks free only the stretches that held zeros: other bytes there
// are no file's, and room for them is scarce. The undo data itself lies in
// free clusters too, in runs; the undo zeroes a run again only when all of
// it held zeros before. So after the undo every sector equals its old
// contents, except a sector of a cluster NTFS leaves free that
//   - did not hold zeros before, or
//   - lies in a run of the undo data some sector of which did not hold
//     zeros before (the stream stays there).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/MemoryVolume.h"

class NtfsFreeSectors;

struct UndoRun {
    uint64_t sector;
    uint64_t count;
};

// The runs of the undo data, from the locator and the link at the start of
// each run, read from the converted volume (the undo puts the locator's old
// contents back). False, with *fault saying why, when they cannot be
// followed inside the volume.
bool ReadUndoRuns(const MemoryVolume& volume, std::vector<UndoRun>* runs, std::string* fault);

// After the undo: "" when every written sector is back as the rule above
// asks, else the first sector that is not.
std::string CheckUndone(const MemoryVolume& volume, const NtfsFreeSectors& ntfsFree, const std::vector<UndoRun>& runs);
