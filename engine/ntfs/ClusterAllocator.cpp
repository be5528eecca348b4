#include "engine/ntfs/ClusterAllocator.h"

#include <algorithm>

using ntfs::ClusterRun;

ClusterAllocator::ClusterAllocator(uint64_t clusterCount)
    : clusterCount_(clusterCount), free_(clusterCount), bits_((clusterCount + 63) / 64 * 8, 0) {}

void ClusterAllocator::Mark(uint64_t lcn, uint64_t count) {
    for (uint64_t c = lcn; c < lcn + count; ++c)
        bits_[c / 8] = static_cast<uint8_t>(bits_[c / 8] | (1u << (c % 8)));
    free_ -= count;
}

bool ClusterAllocator::Take(const ClusterRun& run) {
    if (run.count == 0 || run.lcn >= clusterCount_ || run.count > clusterCount_ - run.lcn)
        return false;
    for (uint64_t c = run.lcn; c < run.lcn + run.count; ++c)
        if (IsUsed(c))
            return false;
    Mark(run.lcn, run.count);
    return true;
}

bool ClusterAllocator::FindStretch(uint64_t from, uint64_t to, uint64_t count, uint64_t* lcn) const {
    uint64_t length = 0;
    for (uint64_t c = from; c < to; ++c) {
        if (IsUsed(c)) {
            length = 0;
            continue;
        }
        if (++length == count) {
            *lcn = c + 1 - count;
            return true;
        }
    }
    return false;
}

std::vector<ClusterRun> ClusterAllocator::Allocate(uint64_t count, uint64_t hint) {
    std::vector<ClusterRun> runs;
    if (count == 0 || count > free_)
        return runs;
    if (hint == 0 || hint >= clusterCount_)
        hint = cursor_;
    uint64_t lcn = 0;
    if (FindStretch(hint, clusterCount_, count, &lcn) || FindStretch(0, std::min(clusterCount_, hint + count), count, &lcn)) {
        Mark(lcn, count);
        runs.push_back({lcn, count});
        cursor_ = lcn + count;
        return runs;
    }
    uint64_t left = count;
    for (uint64_t c = 0; c < clusterCount_ && left > 0; ++c) {
        if (IsUsed(c))
            continue;
        if (!runs.empty() && runs.back().lcn + runs.back().count == c)
            ++runs.back().count;
        else
            runs.push_back({c, 1});
        --left;
    }
    for (const ClusterRun& run : runs)
        Mark(run.lcn, run.count);
    cursor_ = runs.back().lcn + runs.back().count;
    return runs;
}

std::vector<uint8_t> ClusterAllocator::BitmapStream() const {
    std::vector<uint8_t> stream = bits_;
    for (uint64_t c = clusterCount_; c < stream.size() * 8; ++c)
        stream[c / 8] = static_cast<uint8_t>(stream[c / 8] | (1u << (c % 8)));
    return stream;
}
