/*
 * Keeps the NTFS cluster size if FAT32 then has enough clusters, and otherwise tries ever smaller
 * sizes until one is enough or 512-byte clusters have failed too.
 */
#include "engine/fat32/ClusterSize.h"

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "process/Log.h"

using namespace fat32;

std::wstring TooFewClustersError(uint32_t clusterCount) {
    return FormatW(L"The volume is too small to convert to FAT32: even with clusters of 512 bytes, the "
                   L"smallest there are, it would have %u clusters, and FAT32 needs at least 65525 (with "
                   L"fewer, every system reads the volume as FAT16).\nPlease convert a larger volume.",
                   clusterCount);
}

Fat32Layout ChooseFat32Layout(uint32_t ntfsSectorsPerCluster, uint32_t totalSectors) {
    Fat32Layout layout;
    layout.geometry = ComputeFat32Geometry(ntfsSectorsPerCluster, totalSectors);
    layout.clustersPerNtfsCluster = 1;
    if (layout.geometry.clusterCount >= kMinFat32Clusters)
        return layout;
    // Halving the cluster size about doubles the count, so the first size
    // that is enough is the largest. The FAT limits bite only on volumes far
    // larger than these.
    for (uint32_t sectors = ntfsSectorsPerCluster / 2; sectors >= 1; sectors /= 2) {
        Fat32Geometry geometry;
        // Aligning to the NTFS cluster, not to the smaller FAT32 one, keeps whole NTFS clusters in
        // the data area. With 400000 sectors, 8-sector clusters number at most 50000, too few;
        // 4-sector clusters come close to 100000, so the ratio is 8 / 4 = 2.
        if (LayOutFat32(sectors, ntfsSectorsPerCluster, totalSectors, &geometry) == Fat32LayoutFault::kNone &&
            geometry.clusterCount >= kMinFat32Clusters) {
            layout.geometry = geometry;
            layout.clustersPerNtfsCluster = ntfsSectorsPerCluster / sectors;
            return layout;
        }
    }
    // Laid out once more only for the number in the message; a layout fault shows as 0.
    Fat32Geometry smallest;
    const uint32_t smallestCount =
        LayOutFat32(1, ntfsSectorsPerCluster, totalSectors, &smallest) == Fat32LayoutFault::kNone
            ? smallest.clusterCount
            : 0;
    LogErrorA("%u clusters of 512 bytes are too few for FAT32.", smallestCount);
    throw SimpleException(TooFewClustersError(smallestCount), SimpleException::kUserMessage);
}
