#pragma once
// Plans and writes the FAT32 structures for a scanned NTFS tree.
#include <cstdint>

#include "engine/convert/ConversionOptions.h"
#include "engine/convert/ntfs_to_fat32/ClusterPlan.h"
#include "engine/fat32/Layout.h"

class CVolumeDevice;
class NtfsClusterBitmap;
class ProgressInforAssist;
struct FILE_ITEM;

// Plans (refusing before any write when the space is short), moves the data
// in the way, writes resident data, every directory from the root at cluster
// 2, both FATs and last the boot sector. Throws SimpleException on every
// failure; when clusters could not be read or written on the way, it still
// finishes and then throws a sentence that says how many.
// Each NTFS cluster is clustersPerNtfsCluster FAT32 clusters (ClusterMap).
void BuildFat32(const fat32::SectorImage& bootSector, CVolumeDevice* device, ProgressInforAssist* assist,
                FILE_ITEM* root, const char* label, uint32_t clustersPerNtfsCluster);

// The same with NTFS's cluster bitmap, so that new clusters come first from
// those NTFS does not use; every write is decided before the first is made,
// the space for them reserved, and their old contents saved to the undo file
// of the options. With dryRun it stops before the first write (the undo file
// included) and only reports the plan.
ClusterPlan BuildFat32(const fat32::SectorImage& bootSector, CVolumeDevice* device, ProgressInforAssist* assist,
                       FILE_ITEM* root, const char* label, uint32_t clustersPerNtfsCluster,
                       const NtfsClusterBitmap* ntfsClusters, const ConversionOptions& options, bool dryRun);
