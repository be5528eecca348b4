#pragma once
// Sets of NTFS clusters as sorted, disjoint, non-adjacent runs: the form
// the NTFS writer's in-use list and the undo data's kept clusters take.
#include <cstdint>
#include <vector>

#include "engine/ntfs/WriteInput.h"

// Appends a run, joining it to the last one when it continues it. Runs of
// no clusters are dropped.
void AppendRun(std::vector<ntfs::ClusterRun>& runs, const ntfs::ClusterRun& run);

// Sorts the runs and folds those that overlap or touch into one.
void NormalizeRuns(std::vector<ntfs::ClusterRun>& runs);

// Appends what runs given in ascending order hold outside a normalized set,
// in one pass over the set.
class RunSubtraction {
public:
    explicit RunSubtraction(const std::vector<ntfs::ClusterRun>& removed) : removed_(removed) {}
    // run starts at or after the previous run's end.
    void AppendRest(const ntfs::ClusterRun& run, std::vector<ntfs::ClusterRun>& out);

private:
    const std::vector<ntfs::ClusterRun>& removed_;
    size_t next_ = 0;  // the first removed run that may still reach into the next run
};

// The clusters of a that are not in b; both normalized.
std::vector<ntfs::ClusterRun> SubtractRuns(const std::vector<ntfs::ClusterRun>& a,
                                           const std::vector<ntfs::ClusterRun>& b);

// Cuts away every cluster at or past limit.
void ClipRuns(std::vector<ntfs::ClusterRun>& runs, uint64_t limit);

uint64_t ClustersIn(const std::vector<ntfs::ClusterRun>& runs);
