#include "engine/convert/fat32_to_ntfs/ClusterUse.h"

#include <algorithm>

using ntfs::ClusterRun;

void ClusterUse::Take(const ClusterRun& run) {
    if (run.lcn >= clusterCount_ || run.count == 0)
        return;
    used_.push_back({run.lcn, std::min(run.count, clusterCount_ - run.lcn)});
    merged_ = false;
}

void ClusterUse::Merge() const {
    if (merged_)
        return;
    std::sort(used_.begin(), used_.end(), [](const ClusterRun& a, const ClusterRun& b) { return a.lcn < b.lcn; });
    std::vector<ClusterRun> merged;
    for (const ClusterRun& run : used_) {
        if (!merged.empty() && merged.back().lcn + merged.back().count >= run.lcn)
            merged.back().count = std::max(merged.back().lcn + merged.back().count, run.lcn + run.count) -
                                  merged.back().lcn;
        else
            merged.push_back(run);
    }
    used_.swap(merged);
    merged_ = true;
}

std::vector<ClusterRun> ClusterUse::FreeRuns() const {
    Merge();
    std::vector<ClusterRun> free;
    uint64_t at = 0;
    for (const ClusterRun& run : used_) {
        if (run.lcn > at)
            free.push_back({at, run.lcn - at});
        at = run.lcn + run.count;
    }
    if (at < clusterCount_)
        free.push_back({at, clusterCount_ - at});
    return free;
}

uint64_t ClusterUse::FreeClusters() const {
    uint64_t total = 0;
    for (const ClusterRun& run : FreeRuns())
        total += run.count;
    return total;
}

bool ClusterUse::IsFree(const ClusterRun& run) const {
    if (run.lcn >= clusterCount_ || run.count > clusterCount_ - run.lcn)
        return false;
    Merge();
    auto after = std::upper_bound(used_.begin(), used_.end(), run.lcn,
                                  [](uint64_t lcn, const ClusterRun& r) { return lcn < r.lcn; });
    if (after != used_.end() && after->lcn < run.lcn + run.count)
        return false;
    return after == used_.begin() || std::prev(after)->lcn + std::prev(after)->count <= run.lcn;
}

std::vector<ClusterRun> ClusterUse::TakeHighest(uint64_t count) {
    if (count == 0 || FreeClusters() < count)
        return {};
    std::vector<ClusterRun> free = FreeRuns();
    std::vector<ClusterRun> taken;
    for (auto it = free.rbegin(); it != free.rend() && count > 0; ++it) {
        const uint64_t n = std::min(count, it->count);
        taken.push_back({it->lcn + it->count - n, n});
        count -= n;
    }
    std::reverse(taken.begin(), taken.end());
    for (const ClusterRun& run : taken)
        Take(run);
    return taken;
}
