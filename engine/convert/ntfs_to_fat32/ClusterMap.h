#pragma once
// Where NTFS clusters lie among FAT32 clusters. A FAT32 cluster is the NTFS
// cluster or a power-of-two part of it, and the FAT32 data area starts on an
// NTFS cluster boundary, so every NTFS cluster is a whole number of FAT32
// clusters (the ratio) and none of those straddles two NTFS clusters.
//
// Positions on the volume are counted in slots: pieces of one FAT32 cluster
// from sector 0. NTFS cluster L is the slots L * ratio to L * ratio + ratio - 1,
// and slot P is FAT32 cluster P - D/s + 2 (D the first data sector, s the
// sectors of a FAT32 cluster): everything at FAT32 number 2 or below lies
// where the reserved sectors, the FATs and the root directory's cluster 2 go.
// With FAT32 clusters of NTFS's size a slot is an NTFS cluster number.
#include <cstdint>

#include "common/SList.h"
#include "engine/ntfs/DataRun.h"

class ClusterMap {
public:
    ClusterMap(uint32_t firstDataSector, uint32_t sectorsPerCluster, uint32_t clustersPerNtfsCluster);

    uint32_t Ratio() const { return ratio_; }
    int64_t FatNumber(int64_t slot) const { return slot - slotsBeforeData_ + 2; }
    int64_t Slot(int64_t fatNumber) const { return fatNumber + slotsBeforeData_ - 2; }
    // The NTFS cluster that holds FAT32 cluster fatNumber.
    int64_t NtfsCluster(int64_t fatNumber) const;
    uint64_t Sector(int64_t slot) const { return static_cast<uint64_t>(slot) * sectorsPerCluster_; }

    // Rewrites runs given in NTFS clusters and VCNs into slots and FAT32-sized
    // VCNs. Sparse runs keep their marker. False, with runs unchanged, when a
    // number would not fit: the runs are damaged.
    bool RunsToSlots(RunArray& runs) const;

private:
    int64_t slotsBeforeData_;  // D / s
    uint32_t sectorsPerCluster_;
    uint32_t ratio_;
};
