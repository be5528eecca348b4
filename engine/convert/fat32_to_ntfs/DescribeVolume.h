#pragma once
// A FAT32 volume described as the NTFS writer's input, for a conversion in
// place: every folder and file with its names, times and attributes, every
// file's data where it lies (its FAT32 clusters as NTFS clusters), and the
// clusters NTFS's new metadata must keep off while FAT32 has to stay
// intact. Pure: reads the FatVolume only, no I/O.
//
// FAT32 keeps no times and no attributes for its root folder: the NTFS
// root gets the newest valid modification time of the volume's items as all
// four of its times (1980-01-01 00:00 local on an empty volume), the same on
// every run, and no attribute bits.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fat32/FatVolumeReader.h"
#include "engine/ntfs/WriteInput.h"

struct FatToNtfsDescription {
    // The tree is freed level by level (ReleaseWriteTree), never by a
    // WriteItem's own recursion.
    FatToNtfsDescription() = default;
    FatToNtfsDescription(FatToNtfsDescription&&) = default;
    FatToNtfsDescription& operator=(FatToNtfsDescription&& other);
    ~FatToNtfsDescription();

    // input.inUse: every cluster before the data area except those of
    // $Boot (the reserved sectors and the FAT copies), every cluster the
    // FAT marks used that holds no file data the runs describe (folders,
    // lost and bad clusters, a chain's clusters past its file's end), as
    // sorted, merged LCN runs within the NTFS volume.
    ntfs::WriteInput input;
    // FAT32's own structures, to stay owned in NTFS for as long as the way
    // back to FAT32 exists: the reserved area past $Boot, the FAT copies and
    // every folder's clusters (the root's too). Sorted, merged LCN runs, all
    // of them in input.inUse.
    std::vector<ntfs::ClusterRun> fatStructures;
    // The clusters the FAT marks bad, as LCN runs (in input.inUse too: the
    // writer's $BadClus lists none).
    std::vector<ntfs::ClusterRun> badClusters;
    // Sentences for the log about what the description had to decide: a
    // short name NTFS cannot keep, times that are no date, clusters kept in
    // use. One per kind, with a count and the first item.
    std::vector<std::wstring> notes;
};

// Frees what root holds level by level: a WriteItem frees its children by
// recursion, one call per level, and a FAT32 tree may be deeper than a call
// stack holds. root is left without children.
void ReleaseWriteTree(ntfs::WriteItem& root);

// volumeSectors512: the length of the volume's device in 512-byte units (as
// CVolumeDevice::QuerySectorCount gives it), at least the FAT32 volume's;
// the NTFS volume takes all of it in whole sectors of the volume's size, its
// last sector holding NTFS's backup boot sector. ntfsClusterBytes as
// ChooseNtfsClusterSize gives it (in bytes).
// A file whose data reaches into the last sector keeps its runs as they
// are (the conversion moves that cluster before the writer plans); the
// cluster lists above stop where NTFS's numbered clusters end, before the
// last sector.
// Throws SimpleException (code 1, a sentence naming the item or the volume)
// for what NTFS could not hold faithfully.
FatToNtfsDescription DescribeFatVolume(const FatVolume& volume, uint32_t ntfsClusterBytes, uint64_t volumeSectors512);
