#include "engine/convert/fat32_to_ntfs/ClusterGrid.h"

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/ntfs/WriteLayout.h"

namespace {

[[noreturn]] void Refuse(const std::wstring& sentence) {
    throw SimpleException(sentence, SimpleException::kUserMessage);
}

bool PowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

FatClusterGrid::FatClusterGrid(const FatBootRecord& boot, uint32_t ntfsClusterBytes)
    : ntfsClusterBytes_(ntfsClusterBytes) {
    // The data area's first byte: a 512-byte sector count below 2^41 (the
    // BPB's 32-bit count of sectors of at most 4 KiB), so no overflow here.
    const uint64_t dataByte = boot.firstDataSector512 * 512;
    if (!PowerOfTwo(ntfsClusterBytes) || ntfsClusterBytes < boot.bytesPerSector ||
        boot.clusterBytes % ntfsClusterBytes != 0 || dataByte % ntfsClusterBytes != 0)
        Refuse(FormatW(L"NTFS clusters of %u bytes do not fit this FAT32 volume's grid (%u-byte clusters from "
                       L"byte %I64u on): its file data would not lie on whole NTFS clusters.",
                       ntfsClusterBytes, boot.clusterBytes, dataByte));
    lcnsPerFatCluster_ = boot.clusterBytes / ntfsClusterBytes;
    dataAreaLcn_ = dataByte / ntfsClusterBytes;
    bootLcns_ = (uint64_t{ntfs::kBootFileBytes} + ntfsClusterBytes - 1) / ntfsClusterBytes;
    if (dataAreaLcn_ < bootLcns_)
        Refuse(L"The FAT32 data area starts within the volume's first 8 KiB, where NTFS keeps its boot sector.");
}
