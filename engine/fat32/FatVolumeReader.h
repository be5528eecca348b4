#pragma once
// Reads an existing FAT32 volume through the sector device into a checked
// tree, writing nothing: boot sector, FSInfo, the FAT (both copies
// compared), every directory from the root, every chain as runs of
// clusters. Any damage that would make a converter lose or misplace data is
// refused with a SimpleException (code 1) whose sentence names the file or
// folder; states a converter decides on (dirty, FAT copies that differ) are
// reported in FatVolume instead.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/fat32/ClusterBitmap.h"
#include "engine/fat32/FatBootRecord.h"
#include "engine/fat32/FatEntries.h"
#include "engine/fat32/FatTree.h"

class CVolumeDevice;

struct FatVolume {
    FatBootRecord boot;
    FatTree tree;

    // Clusters 2 to clusterCount + 1 whose FAT entry is not free (chains,
    // bad clusters, lost clusters): where nothing new may be placed.
    ClusterBitmap inUse;
    uint32_t freeClusters = 0;   // counted from the FAT
    uint32_t badClusters = 0;
    std::vector<FatRun> badRuns; // the clusters the FAT marks bad, ascending
    uint32_t lostClusters = 0;   // in use in the FAT, in no chain of the tree

    bool fsInfoValid = false;    // the three signatures are there
    uint32_t fsInfoFreeClusters = 0xFFFFFFFF;  // as FSInfo says, not trusted
    uint32_t fsInfoNextFree = 0xFFFFFFFF;

    // Not cleanly unmounted: FAT entry 1's clean bit (27) is clear, or the
    // boot sector's byte 0x41 has its bit 0 set.
    bool dirtyFat = false;
    bool dirtyBootFlag = false;
    bool hardErrorFat = false;   // FAT entry 1's bit 26 clear: a driver saw a disk error
    FatCopyComparison fatCopies;
    bool backupBootDiffers = false;  // the backup boot sector is not the boot sector

    std::u16string label;        // the root's label entry, else the boot sector's; blanks dropped
    uint32_t serial = 0;

    bool Dirty() const { return dirtyFat || dirtyBootFlag || hardErrorFat; }
};

// Throws SimpleException (code 1) with a sentence when the volume is no
// FAT32 volume, cannot be read, or is damaged.
std::unique_ptr<FatVolume> ReadFatVolume(CVolumeDevice* device);

// The sentence that refuses a volume a conversion must not start on (dirty,
// a disk error seen, FAT copies that differ), or empty.
std::wstring FatStateRefusal(const FatVolume& volume);
