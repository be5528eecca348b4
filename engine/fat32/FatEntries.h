#pragma once
// The FAT of an existing volume, read whole into memory from the copy drivers
// use (4 bytes a cluster: 1 GiB at FAT32's largest), the other copy compared
// with it as it is read, and the walk of one chain into runs of clusters.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fat32/ClusterBitmap.h"
#include "engine/fat32/FatBootRecord.h"
#include "engine/fat32/FatTree.h"

class CVolumeDevice;

struct FatCopyComparison {
    bool differ = false;
    uint32_t differingEntries = 0;   // entries of other copies unlike the active copy's
    uint32_t firstDifference = 0;    // the first such entry's cluster number
};

class FatEntries {
public:
    // Reads the entries of clusters 0 to clusterCount + 1 of the active copy
    // and, while mirroring is on, compares the other copy's. False, with *why a sentence, on a read
    // error.
    bool Load(CVolumeDevice* device, const FatBootRecord& boot, FatCopyComparison* copies, std::wstring* why);

    // The 28-bit entry of a cluster number up to clusterCount + 1.
    uint32_t Get(uint32_t cluster) const { return entries_[cluster]; }
    uint32_t clusterCount() const { return clusterCount_; }
    bool ValidCluster(uint32_t cluster) const { return cluster >= 2 && uint64_t{cluster} <= uint64_t{clusterCount_} + 1; }

    // The raw 32-bit entry 1: its bit 27 is set after a clean unmount, bit 26
    // while no disk error has been seen.
    uint32_t rawEntry1() const { return rawEntry1_; }

private:
    std::vector<uint32_t> entries_;
    uint32_t clusterCount_ = 0;
    uint32_t rawEntry1_ = 0;
};

// What ends a chain walk.
enum class ChainEnd {
    kEnd,         // an end-of-chain mark where one belongs
    kTooLong,     // more clusters than maxClusters
    kOutOfRange,  // a cluster number outside the volume's clusters (or 1)
    kFree,        // a cluster of the chain whose own entry says free
    kBad,         // a cluster of the chain whose own entry says bad
    kTaken,       // a cluster that an earlier chain, or this one, holds
};

struct ChainWalk {
    ChainEnd end = ChainEnd::kEnd;
    uint32_t clusters = 0;     // clusters taken into runs
    uint32_t faultCluster = 0; // the cluster number that ended the walk otherwise
};

// Follows the chain from firstCluster, taking every cluster into *taken and
// into *runs (contiguous clusters merged into one run), for at most
// maxClusters clusters: no walk goes on longer than the volume has clusters,
// whatever the FAT says.
ChainWalk WalkChain(const FatEntries& fat, uint32_t firstCluster, uint64_t maxClusters, ClusterBitmap* taken,
                    std::vector<FatRun>* runs);

// Whether a FAT entry marks the end of a chain (0x0FFFFFF8 to 0x0FFFFFFF).
inline bool IsEndOfChain(uint32_t entry) { return entry >= 0x0FFFFFF8; }
const uint32_t kFatBadCluster = 0x0FFFFFF7;
