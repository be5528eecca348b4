#pragma once
// The NTFS cluster size for a FAT32 volume converted in place. NTFS counts
// its clusters from the volume's first sector, FAT32 from the start of its
// data area: file data stays where it lies only when every FAT32 cluster
// is a whole number of NTFS clusters, so an NTFS cluster must divide both
// the FAT32 cluster and the data area's first sector.
//
// Moving sectors cannot mend a data area that starts off the grid: every
// FAT32 cluster shares the one offset, so keeping the FAT32 size would move
// all the data. A misaligned volume gets the largest size that aligns.
#include <cstdint>
#include <string>

struct NtfsClusterChoice {
    uint32_t sectorsPerCluster;  // of the volume's own sectors
    bool keepsFatSize;           // false: smaller than FAT32's, because the data area is misaligned
};

// fatSectorsPerCluster is a power of two (the boot sector's check).
NtfsClusterChoice ChooseNtfsClusterSize(uint32_t fatSectorsPerCluster, uint64_t firstDataSector);

// What the dry run says about a choice that does not keep FAT32's size.
std::wstring SmallerClusterNote(const NtfsClusterChoice& choice, uint32_t fatSectorsPerCluster,
                                uint64_t firstDataSector, uint32_t bytesPerSector);
