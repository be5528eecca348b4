/*
 * Adds up the new clusters a conversion needs and refuses it when the FAT has fewer free ones.
 */
#include "engine/fat32/ClusterPlan.h"

#include "common/SimpleException.h"
#include "engine/fat32/DirClusters.h"
#include "engine/fat32/NFat.h"
#include "engine/fat32/ResidentFiles.h"
#include "engine/ntfs/DirectoryScan.h"
#include "process/Log.h"

ClusterPlan PlanClusters(NFat& fat, FILE_ITEM* root, RelocationSet& set) {
    ClusterPlan plan;
    plan.needed = PlanRelocations(root->firstChild, fat, set);
    // Takes the root itself, whose own directory needs clusters too; the other two counts start at
    // its first child.
    plan.needed += CountDirClusters(root, fat.BytesPerCluster(), true);
    plan.needed += CountResidentClusters(root->firstChild, fat.BytesPerCluster());
    plan.free = fat.CountFreeClusters();
    LogDebugA("plan: %llu clusters needed of %llu free; %u files move, %u link copies",
              static_cast<unsigned long long>(plan.needed), static_cast<unsigned long long>(plan.free),
              static_cast<unsigned>(set.moved.size()), static_cast<unsigned>(set.linkCopies.size()));
    // An exact fit passes: 500 needed of 500 free goes ahead, 501 throws.
    if (plan.needed > plan.free) {
        LogErrorA("The free space that convert to fat too few.");
        throw SimpleException(L"The free space that convert to fat is too few.", SimpleException::kUserMessage);
    }
    return plan;
}
