#pragma once
// The volume's clusters as the writer plans them: which are taken (by file
// data or by metadata placed so far) and where new metadata goes.
#include <cstdint>
#include <vector>

#include "engine/ntfs/WriteInput.h"

class ClusterAllocator {
public:
    explicit ClusterAllocator(uint64_t clusterCount);

    uint64_t clusterCount() const { return clusterCount_; }
    uint64_t freeClusters() const { return free_; }
    bool IsUsed(uint64_t lcn) const { return (bits_[lcn / 8] >> (lcn % 8)) & 1; }
    // Marks a run taken; false when it passes the volume's end or any of its
    // clusters is taken already (then nothing is marked).
    bool Take(const ntfs::ClusterRun& run);
    // count clusters, in one run when a free stretch that long exists (the
    // first from hint on, or from where the last placement ended, then from
    // the start), otherwise in first-found pieces. Empty when there are not
    // enough free clusters.
    std::vector<ntfs::ClusterRun> Allocate(uint64_t count, uint64_t hint = 0);
    // The $Bitmap stream: one bit per cluster, the bits past the last
    // cluster set, padded to a multiple of 8 bytes.
    std::vector<uint8_t> BitmapStream() const;

private:
    void Mark(uint64_t lcn, uint64_t count);
    bool FindStretch(uint64_t from, uint64_t to, uint64_t count, uint64_t* lcn) const;

    uint64_t clusterCount_;
    uint64_t free_;
    uint64_t cursor_ = 0;  // where the last placement ended
    std::vector<uint8_t> bits_;
};
