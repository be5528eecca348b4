#pragma once
// Which sectors lie in clusters that NTFS's $Bitmap marks free, read from the
// volume before it is converted. These are the clusters a conversion may
// write before its undo data is in place, and whose old contents the undo
// data kept in the volume does not all bring back.
#include <cstdint>

#include "engine/ntfs/NtfsClusterBitmap.h"

class CVolumeDevice;

class NtfsFreeSectors {
public:
    // Reads $Bitmap as the conversion does: over the clusters the volume
    // holds whole, none when it cannot be read (every sector then counts as
    // used).
    explicit NtfsFreeSectors(CVolumeDevice& device);
    bool Free(uint64_t sector) const;

private:
    NtfsClusterBitmap bits_;
    uint64_t sectorsPerCluster_ = 0;
};
