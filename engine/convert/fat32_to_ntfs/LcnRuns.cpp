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

std::vector<ClusterRun> SubtractRuns(const std::vector<ClusterRun>& a, const std::vector<ClusterRun>& b) {
    std::vector<ClusterRun> result;
    size_t next = 0;  // the first run of b that may still reach into a's current run
    for (const ClusterRun& run : a) {
        uint64_t from = run.lcn;
        const uint64_t end = EndOf(run);
        while (next < b.size() && EndOf(b[next]) <= from)
            ++next;
        for (size_t i = next; i < b.size() && b[i].lcn < end; ++i) {
            if (b[i].lcn > from)
                AppendRun(result, {from, b[i].lcn - from});
            from = std::max(from, EndOf(b[i]));
        }
        if (from < end)
            AppendRun(result, {from, end - from});
    }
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
