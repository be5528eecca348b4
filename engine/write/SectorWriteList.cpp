#include "engine/write/SectorWriteList.h"

#include <algorithm>

uint64_t TotalSectors(const SectorWriteList& writes) {
    uint64_t total = 0;
    for (size_t i = 0; i < writes.Size(); ++i)
        total += writes.RunOf(i).count;
    return total;
}

std::vector<SectorRun> MergedRuns(const SectorWriteList& writes) {
    std::vector<SectorRun> runs;
    runs.reserve(writes.Size());
    for (size_t i = 0; i < writes.Size(); ++i)
        runs.push_back(writes.RunOf(i));
    std::sort(runs.begin(), runs.end(), [](const SectorRun& a, const SectorRun& b) { return a.sector < b.sector; });
    std::vector<SectorRun> merged;
    for (const SectorRun& run : runs) {
        if (!merged.empty() && merged.back().sector + merged.back().count >= run.sector) {
            const uint64_t end = std::max(merged.back().sector + merged.back().count, run.sector + run.count);
            merged.back().count = static_cast<uint32_t>(end - merged.back().sector);
        } else {
            merged.push_back(run);
        }
    }
    return merged;
}
