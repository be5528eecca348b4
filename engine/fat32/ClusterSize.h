#pragma once
// The FAT32 cluster size for an NTFS volume. FAT32 keeps NTFS's cluster size
// when the volume then has enough clusters to be FAT32 at all; a smaller
// volume gets smaller FAT32 clusters, a power-of-two part of the NTFS cluster,
// with the data area starting on an NTFS cluster boundary so that file data
// still stays where NTFS put it.
#include <cstdint>
#include <string>

#include "engine/fat32/BootSector.h"

namespace fat32 {
// Fewer clusters than this and every FAT driver reads the volume as FAT16.
const uint32_t kMinFat32Clusters = 65525;
}  // namespace fat32

struct Fat32Layout {
    Fat32Geometry geometry;
    uint32_t clustersPerNtfsCluster;  // 1, 2, 4 ... 4096: FAT32 clusters in one NTFS cluster
};

// NTFS's own cluster size, or FAT32's largest (64 KB) for larger NTFS
// clusters, when it gives at least 65525 clusters (with the limits and
// sentences of ComputeFat32Geometry); otherwise the largest smaller size,
// down to one sector of the volume, that does. Sizes in sectors of 512 bytes;
// the layout is made of sectors of bytesPerSector. Throws SimpleException
// (code 1) with TooFewClustersError when not even one-sector clusters are
// enough.
Fat32Layout ChooseFat32Layout(uint32_t ntfsSectorsPerCluster, uint64_t totalSectors,
                              uint32_t bytesPerSector = fat32::kSectorSize);

// The refusal of a volume too small for FAT32 at any cluster size; the count
// is that of clusters of one sector of bytesPerSector.
std::wstring TooFewClustersError(uint32_t clusterCount, uint32_t bytesPerSector = fat32::kSectorSize);
