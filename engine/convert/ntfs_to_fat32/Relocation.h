#pragma once
// File data that cannot stay where NTFS put it: clusters that lie in the
// future FAT32 system area or in the root directory's cluster 2, and the data
// of every further hard link of a file, which gets a copy of its own (two
// directory entries on one chain would be cross-linked in FAT32: deleting one
// file would free the other's data).
#include <cstdint>
#include <vector>

#include "common/SList.h"
#include "engine/ntfs/DataRun.h"

class NFat;
struct FILE_ITEM;
struct FileData;

struct RelocationSet {
    // Files' data with at least one cluster at FAT number 2 or below, or a hole.
    std::vector<FileData*> moved;
    // The data of further links of a record whose first link keeps the
    // clusters; each is copied whole into new clusters.
    std::vector<FileData*> linkCopies;
    // Data stored compressed, each decompressed into new clusters; their own
    // clusters are held until then (heldClusters).
    std::vector<FileData*> decompressed;
    uint64_t heldClusters = 0;
    // Records whose data is already mapped in place through their first
    // link, one bit per record number (the MFT holds each scanned record, so
    // the bits never outnumber its records).
    std::vector<bool> mappedRecords;
};

// Whether the length clusters from lcn on all lie at or below lastLcn (and
// are clusters at all: no negative number, no empty run).
bool RunInsideVolume(int64_t lcn, uint64_t length, uint64_t lastLcn);

// Chains the in-place clusters of one file's runs (in slots, ClusterMap) in
// the FAT and sets *toMove to the number of its clusters at FAT number 2 or
// below and in its holes (sparse runs), which get new clusters. False when
// the runs are not usable: a cluster outside the volume or one that another
// file already uses (nothing is written; the caller refuses the volume).
bool MapDataRuns(NFat& fat, const RunArray& runs, uint32_t* toMove);

// Maps every non-resident file below list (list and its siblings, depth
// first), fills the set, and returns the clusters that must be newly
// allocated for moved data, holes, decompressed data and link copies. Throws SimpleException (code 1)
// naming a file whose runs cannot be mapped.
uint64_t PlanRelocations(FILE_ITEM* list, NFat& fat, RelocationSet& set);

// Moves the clusters at FAT number 2 or below of every moved file to new
// clusters, fills its holes with new zeroed clusters, decompresses every
// compressed file and copies the data of every further link into new
// clusters, and replaces each file's runs with one chain run naming its
// first FAT32 cluster. The held clusters are free afterwards.
void RelocateFiles(NFat& fat, RelocationSet& set);

// Copies the cluster at slot source (ClusterMap) to FAT32 cluster
// destination: with the fat's journal a recipe, read when the writes need
// it (NFat::CopyLater); without, at once through buffer (one cluster), a
// failed read copying zeros, logged and counted.
void CopyCluster(NFat& fat, int64_t source, uint32_t destination, uint8_t* buffer);

// Replaces the data's runs with the chain run of first (none when first is 0).
void ReplaceWithChainRun(NFat& fat, FileData* data, uint32_t first);

uint32_t ClustersOfSize(uint64_t bytes, uint32_t clusterBytes);

// The run that stands for a whole FAT32 chain once a file's data has new
// clusters: its LCN is the slot of the chain's first cluster, every other
// field all one bits.
bool IsChainRun(const tagDataRun_Entry& run);
