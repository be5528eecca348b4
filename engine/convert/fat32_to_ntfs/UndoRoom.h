#pragma once
// Room for the undo data kept in a volume converted to NTFS: clusters set
// aside before the metadata is placed, for a stream whose exact length is
// known only once the metadata's place is.
#include <cstdint>
#include <vector>

#include "engine/ntfs/WriteInput.h"
#include "engine/write/SectorWriteList.h"
#include "engine/write/UndoArea.h"

// The most bytes the undo stream of these writes can take (UndoScope::
// kNtfsSectors): of writes into free clusters at most one record for every
// two sectors, of the others every sector whole in a record of its own.
uint64_t UndoBoundBytes(const SectorWriteList& writes);

// The stream bytes clusters hold, ascending runs, each run's first cluster
// beginning with the link to the next.
uint64_t AreaCapacity(const std::vector<ntfs::ClusterRun>& clusters, uint32_t clusterBytes);

// The first of those clusters that hold streamBytes, as the undo area.
undo::Area AreaFor(const std::vector<ntfs::ClusterRun>& clusters, uint32_t clusterBytes, uint64_t streamBytes);
