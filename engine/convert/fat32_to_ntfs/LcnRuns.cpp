#include "engine/convert/fat32_to_ntfs/LcnRuns.h"

#include <algorithm>

using ntfs::ClusterRun;

namespace {

uint64_t EndOf(const ClusterRun& run) { return run.lcn + run.count; }

}  // namespace

void AppendRun(std::vector<ClusterRun>& runs, const ClusterRun& run) {
    if (run.count == 0)
        return;
    if (!runs.empty() && EndOf(runs.back()) == run.lcn)
        runs.back().count += run.count;
    else
        runs.push_back(run);
}

void NormalizeRuns(std::vector<ClusterRun>& runs) {
    std::sort(runs.begin(), runs.end(), [](const ClusterRun& a, const ClusterRun& b) { return a.lcn < b.lcn; });
    size_t kept = 0;
    for (const ClusterRun& run : runs) {
        if (run.count == 0)
            continue;
        if (kept > 0 && EndOf(runs[kept - 1]) >= run.lcn) {
            ClusterRun& last = runs[kept - 1];
            last.count = std::max(EndOf(last), EndOf(run)) - last.lcn;
        } else {
            runs[kept++] = run;
        }
    }
    runs.resize(kept);
}

void RunSubtraction::AppendRest(const ClusterRun& run, std::vector<ClusterRun>& out) {
    uint64_t from = run.lcn;
    const uint64_t end = EndOf(run);
    while (next_ < removed_.size() && EndOf(removed_[next_]) <= from)
        ++next_;
    for (size_t i = next_; i < removed_.size() && removed_[i].lcn < end; ++i) {
        if (removed_[i].lcn > from)
            AppendRun(out, {from, removed_[i].lcn - from});
        from = std::max(from, EndOf(removed_[i]));
    }
    if (from < end)
        AppendRun(out, {from, end - from});
}

std::vector<ClusterRun> SubtractRuns(const std::vector<ClusterRun>& a, const std::vector<ClusterRun>& b) {
    std::vector<ClusterRun> result;
    RunSubtraction subtraction(b);
    for (const ClusterRun& run : a)
        subtraction.AppendRest(run, result);
    return result;
}

void ClipRuns(std::vector<ClusterRun>& runs, uint64_t limit) {
    size_t kept = 0;
    for (const ClusterRun& run : runs) {
        if (run.lcn >= limit)
            continue;
        runs[kept++] = {run.lcn, std::min(run.count, limit - run.lcn)};
    }
    runs.resize(kept);
}

uint64_t ClustersIn(const std::vector<ClusterRun>& runs) {
    uint64_t total = 0;
    for (const ClusterRun& run : runs)
        total += run.count;
    return total;
}
