#pragma once
// NTFS's own record of which clusters it uses: the data of $Bitmap (MFT
// record 6), one bit per cluster, set when the cluster is in use.
#include <cstddef>
#include <cstdint>
#include <vector>

class CNTFSVolume;

class NtfsClusterBitmap {
public:
    // Reads the bits of the first clusterCount clusters. Returns false (and
    // keeps no bits) when $Bitmap cannot be read; every cluster then counts
    // as used.
    bool Read(CNTFSVolume* volume, uint64_t clusterCount);

    // Clear bits among the clusters read.
    uint64_t CountFree() const;

    // Clusters past the bitmap, or when it could not be read, count as used.
    bool InUse(int64_t lcn) const {
        if (lcn < 0 || static_cast<uint64_t>(lcn) >= clusters_)
            return true;
        return (bits_[static_cast<size_t>(lcn >> 3)] >> (lcn & 7)) & 1;
    }

private:
    std::vector<uint8_t> bits_;
    uint64_t clusters_ = 0;
};
