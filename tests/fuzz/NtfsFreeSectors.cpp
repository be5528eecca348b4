/*
 * Reads the NTFS cluster bitmap once, at construction, and from then on answers for a sector by
 * looking up its cluster.
 */
#include "tests/fuzz/NtfsFreeSectors.h"

#include "engine/ntfs/NTFSVolume.h"
#include "engine/volume/VolumeDevice.h"

namespace {

const uint32_t kSector = CVolumeDevice::kSectorSize;

}  // namespace

NtfsFreeSectors::NtfsFreeSectors(CVolumeDevice& device) {
    CNTFSVolume volume(&device);
    if (volume.clusterSize < kSector)
        return;
    const int64_t sectors = device.QuerySectorCount();
    // The division drops a partial last cluster: 1003 sectors with 4096-byte clusters give 125.
    uint64_t clusters = sectors > 0 ? static_cast<uint64_t>(sectors) * kSector / volume.clusterSize : 0;
    if (clusters > volume.DeviceClusters())
        clusters = volume.DeviceClusters();
    if (bits_.Read(&volume, clusters))
        sectorsPerCluster_ = volume.clusterSize / kSector;
}

bool NtfsFreeSectors::Free(uint64_t sector) const {
    // Zero means no bitmap was read; returning here also avoids a division by zero.
    if (sectorsPerCluster_ == 0)
        return false;
    return !bits_.InUse(static_cast<int64_t>(sector / sectorsPerCluster_));
}
