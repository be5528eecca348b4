#pragma once
// The space plan of a conversion: every file's in-place clusters marked in the
// FAT, and the new clusters the conversion needs compared with the free ones.
// Nothing is written to the volume.
#include <cstdint>

#include "engine/convert/ntfs_to_fat32/Relocation.h"

class NFat;
struct FILE_ITEM;

struct ClusterPlan {
    uint64_t needed = 0;  // moved data, holes, decompressed data, link copies, directories, resident data
    uint64_t free = 0;  // the clusters of compressed files included
    uint64_t undoBytes = 0;     // undo data kept in the volume: the stream's length
    uint64_t undoClusters = 0;  // and the clusters it takes (or would take)
};

// Plans the tree below root into fat and set. Throws SimpleException (code 1)
// for every refusal of the planning, "The free space that convert to fat is
// too few." when more clusters are needed than are free.
ClusterPlan PlanClusters(NFat& fat, FILE_ITEM* root, RelocationSet& set);
