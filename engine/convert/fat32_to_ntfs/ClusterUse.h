#pragma once
// Which NTFS clusters of a FAT32 volume are taken before the NTFS metadata
// is placed: file data, FAT32's own structures, $Boot. What is left is free
// in the FAT, where the conversion may write before the boot sector turns
// the volume into NTFS. Kept as sorted runs: a volume has far fewer
// fragments than clusters.
#include <cstdint>
#include <vector>

#include "engine/ntfs/WriteInput.h"

class ClusterUse {
public:
    explicit ClusterUse(uint64_t clusterCount) : clusterCount_(clusterCount) {}

    // Marks the run used; the part past the clusters is ignored.
    void Take(const ntfs::ClusterRun& run);
    uint64_t ClusterCount() const { return clusterCount_; }
    // The free runs, ascending.
    std::vector<ntfs::ClusterRun> FreeRuns() const;
    uint64_t FreeClusters() const;
    // Whether every cluster of the run is free.
    bool IsFree(const ntfs::ClusterRun& run) const;
    // Takes count free clusters from the highest down and returns them as
    // runs, ascending; empty, with nothing taken, when too few are free.
    std::vector<ntfs::ClusterRun> TakeHighest(uint64_t count);

private:
    void Merge() const;

    uint64_t clusterCount_;
    mutable std::vector<ntfs::ClusterRun> used_;
    mutable bool merged_ = true;
};
