#include "engine/fat32/ClusterSize.h"

#include <algorithm>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "process/Log.h"

using namespace fat32;

std::wstring TooFewClustersError(uint32_t clusterCount, uint32_t bytesPerSector) {
    if (bytesPerSector == kSectorSize)
        return FormatW(L"The volume is too small to convert to FAT32: even with clusters of 512 bytes, the "
                       L"smallest there are, it would have %u clusters, and FAT32 needs at least 65525 (with "
                       L"fewer, every system reads the volume as FAT16).\nPlease convert a larger volume.",
                       clusterCount);
    return FormatW(L"The volume is too small to convert to FAT32: even with clusters of %u bytes, the "
                   L"smallest its %u-byte sectors allow, it would have %u clusters, and FAT32 needs at least "
                   L"65525 (with fewer, every system reads the volume as FAT16).\nPlease convert a larger volume.",
                   bytesPerSector, bytesPerSector, clusterCount);
}

namespace {

// The geometry for FAT32 clusters of sectorsPerCluster with the data area on
// an NTFS cluster boundary, or the sentence of ComputeFat32Geometry.
Fat32Geometry AlignedGeometry(uint32_t sectorsPerCluster, uint32_t ntfsSectorsPerCluster, uint64_t totalSectors,
                              uint32_t bytesPerSector) {
    Fat32Geometry geometry;
    const Fat32LayoutFault fault =
        LayOutFat32(sectorsPerCluster, ntfsSectorsPerCluster, totalSectors, &geometry, bytesPerSector);
    if (fault == Fat32LayoutFault::kNone)
        return geometry;
    if (fault == Fat32LayoutFault::kFatTooLarge || fault == Fat32LayoutFault::kTooManyClusters)
        throw SimpleException(FormatClusterSizeError(sectorsPerCluster), SimpleException::kUserMessage);
    // The sentences of the layout's other faults.
    return ComputeFat32Geometry(sectorsPerCluster, totalSectors, bytesPerSector);
}

}  // namespace

Fat32Layout ChooseFat32Layout(uint32_t ntfsSectorsPerCluster, uint64_t totalSectors, uint32_t bytesPerSector) {
    // NTFS clusters larger than FAT32's largest are served by several.
    const uint32_t largest = std::min<uint32_t>(ntfsSectorsPerCluster, kMaxSectorsPerCluster);
    const uint32_t smallest = std::max<uint32_t>(1, bytesPerSector / kSectorSize);
    Fat32Layout layout;
    layout.geometry = AlignedGeometry(largest, ntfsSectorsPerCluster, totalSectors, bytesPerSector);
    layout.clustersPerNtfsCluster = ntfsSectorsPerCluster / largest;
    if (layout.geometry.clusterCount >= kMinFat32Clusters)
        return layout;
    // Halving the cluster size about doubles the count, so the first size
    // that is enough is the largest. The FAT limits bite only on volumes far
    // larger than these.
    for (uint32_t sectors = largest / 2; sectors >= smallest; sectors /= 2) {
        Fat32Geometry geometry;
        if (LayOutFat32(sectors, ntfsSectorsPerCluster, totalSectors, &geometry, bytesPerSector) ==
                Fat32LayoutFault::kNone &&
            geometry.clusterCount >= kMinFat32Clusters) {
            layout.geometry = geometry;
            layout.clustersPerNtfsCluster = ntfsSectorsPerCluster / sectors;
            return layout;
        }
    }
    Fat32Geometry least;
    const uint32_t leastCount =
        LayOutFat32(smallest, ntfsSectorsPerCluster, totalSectors, &least, bytesPerSector) == Fat32LayoutFault::kNone
            ? least.clusterCount
            : 0;
    LogErrorA("%u clusters of %u bytes are too few for FAT32.", leastCount, smallest * kSectorSize);
    throw SimpleException(TooFewClustersError(leastCount, bytesPerSector), SimpleException::kUserMessage);
}
