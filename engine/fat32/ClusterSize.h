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
    uint32_t clustersPerNtfsCluster;  // 1, 2, 4 ... 128: FAT32 clusters in one NTFS cluster
};

// NTFS's own cluster size when it gives at least 65525 clusters (with the
// limits and sentences of ComputeFat32Geometry); otherwise the largest
// smaller size, down to 512 bytes, that does. Throws SimpleException (code 1)
// with TooFewClustersError when not even 512-byte clusters are enough.
Fat32Layout ChooseFat32Layout(uint32_t ntfsSectorsPerCluster, uint32_t totalSectors);

// The refusal of a volume too small for FAT32 at any cluster size; the count
// is that of 512-byte clusters.
std::wstring TooFewClustersError(uint32_t clusterCount);
