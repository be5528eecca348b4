/*
 * Turns data held inside file records into FAT chains, in two walks of the same item tree. The
 * first only adds up the clusters the chains will take; the second allocates each chain and fills
 * it. Both select items and round sizes through the same helpers, so the count matches the later
 * allocations as long as the tree stays unchanged in between.
 */
#include "engine/convert/ntfs_to_fat32/ResidentFiles.h"

#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/ntfs/DirectoryScan.h"

namespace {

FileData* ResidentData(FILE_ITEM& item) {
    return !item.isDirectory && item.data.kind == FileData::kResident ? &item.data : nullptr;
}

// Rounds up: 1 byte takes a whole cluster, 0 bytes take none.
uint64_t ClustersOf(uint64_t bytes, uint32_t bytesPerCluster) {
    return (bytes + bytesPerCluster - 1) / bytesPerCluster;
}

}  // namespace

uint64_t CountResidentClusters(FILE_ITEM* list, uint32_t bytesPerCluster) {
    uint64_t total = 0;
    for (FILE_ITEM* item = list; item; item = item->nextSibling) {
        if (const FileData* data = ResidentData(*item))
            total += ClustersOf(data->size, bytesPerCluster);
        if (item->firstChild)
            total += CountResidentClusters(item->firstChild, bytesPerCluster);
    }
    return total;
}

void WriteResidentFiles(FILE_ITEM* list, NFat& fat) {
    const uint32_t clusterBytes = fat.BytesPerCluster();
    for (FILE_ITEM* item = list; item; item = item->nextSibling) {
        if (FileData* data = ResidentData(*item)) {
            // Resident data lives in one record, so it is far below 4 GiB.
            const uint64_t size = data->size;
            const uint32_t n = static_cast<uint32_t>(ClustersOf(size, clusterBytes));
            data->residentFirstCluster = fat.AllocClusters(n);
            uint32_t cluster = data->residentFirstCluster;
            for (uint32_t i = 0; i < n; ++i) {
                // With 512-byte clusters and 700 bytes, n is 2: the first pass hands over 512
                // bytes, the second the remaining 188 from offset 512.
                const uint64_t offset = uint64_t{i} * clusterBytes;
                const uint64_t left = size - offset;
                fat.WriteKeptClusterHead(cluster, data->bytes + offset,
                                         static_cast<uint32_t>(left < clusterBytes ? left : clusterBytes));
                cluster = fat.fat[cluster];
            }
        }
        if (item->firstChild)
            WriteResidentFiles(item->firstChild, fat);
    }
}
