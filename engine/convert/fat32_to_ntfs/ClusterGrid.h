#pragma once
// Where FAT32's clusters lie in NTFS's numbering. FAT32 numbers its clusters
// from its data area (cluster 2 starts at the data area's first sector),
// NTFS from the volume's first sector. With an NTFS cluster that divides
// both the FAT32 cluster and the data area's offset, FAT32 cluster c is the
// NTFS clusters from (D + (c - 2) * S) / s on, S / s of them (D the data
// area's first byte, S and s the two cluster sizes): file data stays where
// it lies.
#include <cstdint>

#include "engine/fat32/FatBootRecord.h"
#include "engine/fat32/FatTree.h"
#include "engine/ntfs/WriteInput.h"

class FatClusterGrid {
public:
    // Throws SimpleException (code 1) when ntfsClusterBytes is no power of
    // two from one sector up, does not divide the FAT32 cluster or the data
    // area's offset, or when the data area starts inside the first 8 KiB,
    // which NTFS's boot file takes.
    FatClusterGrid(const FatBootRecord& boot, uint32_t ntfsClusterBytes);

    uint32_t ntfsClusterBytes() const { return ntfsClusterBytes_; }
    uint32_t lcnsPerFatCluster() const { return lcnsPerFatCluster_; }
    // The LCN where FAT32 cluster 2 starts: every LCN before it holds the
    // reserved sectors and the FAT copies.
    uint64_t dataAreaLcn() const { return dataAreaLcn_; }
    // The LCNs $Boot takes at the volume's start (its 8 KiB, rounded up).
    uint64_t bootLcns() const { return bootLcns_; }

    // fatCluster from 2 to the volume's last; the result cannot overflow:
    // at most 2^32 clusters of at most 128 LCNs past an LCN below 2^42.
    uint64_t LcnOf(uint32_t fatCluster) const {
        return dataAreaLcn_ + uint64_t{fatCluster - 2} * lcnsPerFatCluster_;
    }
    ntfs::ClusterRun RunOf(const FatRun& run) const {
        return {LcnOf(run.firstCluster), uint64_t{run.clusterCount} * lcnsPerFatCluster_};
    }

private:
    uint32_t ntfsClusterBytes_;
    uint32_t lcnsPerFatCluster_;
    uint64_t dataAreaLcn_;
    uint64_t bootLcns_;
};
