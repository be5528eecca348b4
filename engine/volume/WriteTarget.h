#pragma once
// What must hold before the first byte of a volume is written: it can be
// written at all, and (for an image file) the file system under it has room
// for every block the conversion will write.
#include <cstdint>
#include <vector>

#include "engine/volume/VolumeHandle.h"

// True when the volume behind the handle is read-only: a write-protected
// device, a read-only image file or one on a read-only file system.
bool IsReadOnlyTarget(VolumeHandle handle);

struct SectorSpan {
    uint64_t sector;
    uint64_t count;
};

enum class ReserveResult { kReserved, kNoSpace, kFailed };

// Reserves the blocks under the spans of an image file (a device needs none),
// so that no write of the conversion can fail for want of space. With
// checkOnly nothing is reserved: the free space is compared with the holes
// the spans cover. On kFailed *systemError is the platform's error number.
ReserveResult ReserveSectorSpans(VolumeHandle handle, const std::vector<SectorSpan>& spans, bool checkOnly,
                                 int* systemError);
