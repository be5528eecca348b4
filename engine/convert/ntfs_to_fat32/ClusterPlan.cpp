#include "engine/convert/ntfs_to_fat32/ClusterPlan.h"

#include "common/SimpleException.h"
#include "engine/convert/ntfs_to_fat32/DirClusters.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/convert/ntfs_to_fat32/ResidentFiles.h"
#include "engine/convert/ntfs_to_fat32/UndoEntry.h"
#include "engine/ntfs/DirectoryScan.h"
#include "process/Log.h"

ClusterPlan PlanClusters(NFat& fat, FILE_ITEM* root, RelocationSet& set) {
    ClusterPlan plan;
    const uint64_t copies = PlanRelocations(root->firstChild, fat, set);
    plan.needed = copies;
    plan.needed += CountDirClusters(root, fat.BytesPerCluster(), true, fat.undoEntry.wanted ? kUndoEntryBytes : 0);
    plan.needed += CountResidentClusters(root->firstChild, fat.BytesPerCluster());
    // The clusters of compressed files are free in FAT32, but only once their
    // data is decompressed: the copies must fit without them.
    const uint64_t freeNow = fat.CountFreeClusters();
    plan.free = freeNow + set.heldClusters;
    LogDebugA("plan: %llu clusters needed of %llu free; %u files move, %u link copies",
              static_cast<unsigned long long>(plan.needed), static_cast<unsigned long long>(plan.free),
              static_cast<unsigned>(set.moved.size()), static_cast<unsigned>(set.linkCopies.size()));
    if (plan.needed > plan.free || copies > freeNow) {
        LogErrorA("The free space that convert to fat too few.");
        throw SimpleException(L"The free space that convert to fat is too few.", SimpleException::kUserMessage);
    }
    return plan;
}
