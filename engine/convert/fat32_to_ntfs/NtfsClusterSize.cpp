#include "engine/convert/fat32_to_ntfs/NtfsClusterSize.h"

#include "common/WinFormat.h"

NtfsClusterChoice ChooseNtfsClusterSize(uint32_t fatSectorsPerCluster, uint64_t firstDataSector) {
    uint32_t sectors = fatSectorsPerCluster;
    // Halving ends at one sector, which divides every first sector.
    while (sectors > 1 && firstDataSector % sectors != 0)
        sectors /= 2;
    return NtfsClusterChoice{sectors, sectors == fatSectorsPerCluster};
}

std::wstring SmallerClusterNote(const NtfsClusterChoice& choice, uint32_t fatSectorsPerCluster,
                                uint64_t firstDataSector, uint32_t bytesPerSector) {
    return FormatW(L"The FAT32 data area starts at sector %I64u, which is not a multiple of its %u-byte "
                   L"clusters: the NTFS volume gets clusters of %u bytes, the largest size the data lies "
                   L"aligned to, so that no file data moves.",
                   firstDataSector, fatSectorsPerCluster * bytesPerSector, choice.sectorsPerCluster * bytesPerSector);
}
