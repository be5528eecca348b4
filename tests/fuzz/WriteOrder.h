#pragma once
// The order of a finished conversion's writes and flushes, as the memory
// volume logged them, against the order that keeps the volume NTFS or
// restorable at every moment a run can stop (undo data kept in the volume):
//   - until the locator of the undo data (sector 15) is written, only
//     sectors of clusters NTFS leaves free; then a flush before the locator,
//     and another after it before anything NTFS uses is written;
//   - the boot sector last, written once and alone, with a flush before it
//     and one after it.
#include <string>
#include <vector>

#include "tests/fuzz/MemoryVolume.h"

class NtfsFreeSectors;

// "" when the order holds, else what breaks it.
std::string CheckWriteOrder(const std::vector<MemoryVolume::Event>& events, const NtfsFreeSectors& ntfsFree);
