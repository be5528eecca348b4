#include "engine/fat32/BootSector.h"

#include <algorithm>
#include <cstring>

#include "common/SimpleException.h"
#include "common/SizeText.h"
#include "common/WinFormat.h"

using namespace fat32;

namespace {

// Rounds up; the divisor must not be zero. LayOutFat32 rejects zero cluster sizes and alignments
// before calling it.
uint64_t CeilDiv(uint64_t value, uint64_t divisor) { return (value + divisor - 1) / divisor; }

// The fields have a fixed width and no terminator, so callers pass text already padded with spaces
// to the full length.
void PutText(uint8_t* field, const char* text, size_t length) { std::memcpy(field, text, length); }

}  // namespace

std::wstring FormatClusterSizeError(uint32_t sectorsPerCluster) {
    int64_t clusterBytes = static_cast<int64_t>(sectorsPerCluster) * kSectorSize;
    // FAT32 numbers clusters in 28 bits (the last few numbers mark the end
    // of a chain and bad clusters): 2^28 clusters of the size.
    int64_t volumeBytes = clusterBytes << kClusterNumberBits;
    return FormatW(L"The cluster size is too small to convert to FAT32,\nThe max suppurted size "
                   L"of FAT32 volume is %s with %s cluster size.",
                   FormatSize(volumeBytes).c_str(), FormatSize(clusterBytes).c_str());
}

bool FitsSectorCount(uint64_t totalSectors, uint32_t bytesPerSector) {
    const uint64_t ratio = UsableSectorSize(bytesPerSector) ? bytesPerSector / kSectorSize : 1;
    return totalSectors / ratio < kMaxOwnSectors;
}

std::wstring VolumeSizeError(uint32_t bytesPerSector) {
    const uint64_t ratio = UsableSectorSize(bytesPerSector) ? bytesPerSector / kSectorSize : 1;
    return FormatW(L"The coverting volume cannot more than %uTB.", static_cast<unsigned>(2 * ratio));
}

std::wstring SectorSizeError(uint32_t bytesPerSector) {
    return FormatW(L"The volume uses sectors of %u bytes; only volumes with sectors of 512, 1024, 2048 or "
                   L"4096 bytes can be converted to FAT32.",
                   bytesPerSector);
}

std::wstring NtfsClusterSizeError(uint64_t clusterBytes) {
    return FormatW(L"The volume's cluster size of %s cannot be converted to FAT32: NTFS clusters of up to "
                   L"2.000 MB can be.",
                   FormatSize(static_cast<int64_t>(clusterBytes)).c_str());
}

std::wstring DiskSectorSizeError(uint32_t volumeSectorBytes, uint32_t diskSectorBytes) {
    return FormatW(L"The volume uses sectors of %u bytes, smaller than the %u-byte sectors of its disk; "
                   L"FAT32 on it could not be read. Nothing was written.",
                   volumeSectorBytes, diskSectorBytes);
}

bool UsableSectorSize(uint32_t bytesPerSector) {
    return bytesPerSector >= kSectorSize && bytesPerSector <= kMaxSectorBytes &&
           (bytesPerSector & (bytesPerSector - 1)) == 0;
}

std::wstring ClusterSizeUnusableError(uint64_t clusterBytes) {
    return FormatW(L"The volume's cluster size of %s cannot be used by FAT32, which allows "
                   L"clusters of 512 bytes to 64 KB.",
                   FormatSize(static_cast<int64_t>(clusterBytes)).c_str());
}

Fat32LayoutFault LayOutFat32(uint32_t sectorsPerCluster, uint32_t alignSectors, uint64_t totalSectors,
                             Fat32Geometry* geometry, uint32_t bytesPerSector) {
    const uint64_t s = sectorsPerCluster;
    const uint64_t t = totalSectors;
    const uint64_t align = alignSectors;
    if (!UsableSectorSize(bytesPerSector))
        return Fat32LayoutFault::kBadClusterSize;
    // The volume's own sector in 512-byte sectors: the reserved area and each
    // FAT are whole sectors of it, and a cluster is at least one.
    const uint64_t ratio = bytesPerSector / kSectorSize;
    if (s == 0 || s % ratio != 0 || align < s || align % s != 0)
        return Fat32LayoutFault::kBadClusterSize;
    // The boot sector counts at most 2^32 - 1 of the volume's sectors: a
    // larger volume is refused before (VolumeSizeError); here its FAT32
    // volume would end at that count.
    if (t / ratio >= kMaxOwnSectors)
        return Fat32LayoutFault::kTooManyClusters;
    // The backup boot sector is the volume's sector 6: the reserved area
    // holds at least 8 of them, and never fewer than 16 of 512 bytes.
    const uint64_t minReserved = std::max<uint64_t>(kMinReservedSectors, kMinReservedOwnSectors * ratio);

    // The smallest F whose 128 * F entries cover the C + 2 entries of a volume
    // with at least minReserved reserved sectors: F * (128S + 2) >= T + 2S -
    // minReserved. In 64 bits, so that a tiny volume cannot wrap the
    // subtraction; then rounded up to whole sectors of the volume.
    uint64_t needed = t + 2 * s;
    uint64_t sectorsPerFat =
        needed > minReserved ? CeilDiv(needed - minReserved, kFatEntriesPerSector * s + 2) : 1;
    if (sectorsPerFat == 0)
        sectorsPerFat = 1;
    sectorsPerFat = CeilDiv(sectorsPerFat, ratio) * ratio;
    if (sectorsPerFat * kSectorSize > kMaxFatBytes)
        return Fat32LayoutFault::kFatTooLarge;

    // D is the smallest multiple of the alignment that is at least 2F +
    // minReserved. A larger D only leaves fewer clusters, which the FAT still
    // covers.
    uint64_t firstDataSector = CeilDiv(2 * sectorsPerFat + minReserved, align) * align;
    if (firstDataSector + s > t)
        return Fat32LayoutFault::kNoDataCluster;
    uint64_t clusterCount = (t - firstDataSector) / s;
    if (clusterCount > kMaxClusterCount)
        return Fat32LayoutFault::kTooManyClusters;

    geometry->sectorsPerCluster = sectorsPerCluster;
    geometry->sectorsPerFat = static_cast<uint32_t>(sectorsPerFat);
    geometry->reservedSectors = static_cast<uint32_t>(firstDataSector - 2 * sectorsPerFat);
    geometry->firstDataSector = static_cast<uint32_t>(firstDataSector);
    geometry->clusterCount = static_cast<uint32_t>(clusterCount);
    geometry->totalSectors = firstDataSector + clusterCount * s;
    geometry->bytesPerSector = bytesPerSector;
    return Fat32LayoutFault::kNone;
}

Fat32Geometry ComputeFat32Geometry(uint32_t sectorsPerCluster, uint64_t totalSectors, uint32_t bytesPerSector) {
    Fat32Geometry geometry;
    switch (LayOutFat32(sectorsPerCluster, sectorsPerCluster, totalSectors, &geometry, bytesPerSector)) {
        case Fat32LayoutFault::kNone:
            return geometry;
        case Fat32LayoutFault::kBadClusterSize:
            throw SimpleException(std::wstring(L"The cluster size of the volume is not valid."),
                                  SimpleException::kUserMessage);
        case Fat32LayoutFault::kNoDataCluster:
            throw SimpleException(std::wstring(L"The volume is too small to convert to FAT32."),
                                  SimpleException::kUserMessage);
        default:
            throw SimpleException(FormatClusterSizeError(sectorsPerCluster), SimpleException::kUserMessage);
    }
}

Fat32Geometry ReadFat32Geometry(const SectorImage& bootSector) {
    RawBootSector raw;
    std::memcpy(&raw, bootSector.data(), sizeof raw);
    Fat32Geometry geometry;
    // The fields count the volume's own sectors; a sector size this layout
    // never writes reads as 512 bytes, whose checks then fail.
    const uint32_t bytesPerSector = le16(raw.bytesPerSector);
    geometry.bytesPerSector = UsableSectorSize(bytesPerSector) ? bytesPerSector : kSectorSize;
    const uint64_t ratio = SectorRatio(geometry);
    const uint64_t sectorsPerCluster = raw.sectorsPerCluster * ratio;
    const uint64_t sectorsPerFat = le32(raw.sectorsPerFat32) * ratio;
    const uint64_t reservedSectors = le16(raw.reservedSectors) * ratio;
    const uint64_t firstDataSector = reservedSectors + raw.fatCount * sectorsPerFat;
    const uint64_t totalSectors = uint64_t{le32(raw.totalSectors32)} * ratio;
    // A FAT area beyond 32 bits of 512-byte sectors is no volume this layout
    // writes: it reads as none.
    if (sectorsPerFat > UINT32_MAX || firstDataSector > UINT32_MAX) {
        return Fat32Geometry{0, 0, 0, 0, 0, 0, kSectorSize};
    }
    geometry.sectorsPerCluster = static_cast<uint32_t>(sectorsPerCluster);
    geometry.sectorsPerFat = static_cast<uint32_t>(sectorsPerFat);
    geometry.reservedSectors = static_cast<uint32_t>(reservedSectors);
    geometry.totalSectors = totalSectors;
    geometry.firstDataSector = static_cast<uint32_t>(firstDataSector);
    geometry.clusterCount = sectorsPerCluster != 0 && totalSectors > firstDataSector
                                ? static_cast<uint32_t>(std::min<uint64_t>(
                                      (totalSectors - firstDataSector) / sectorsPerCluster, UINT32_MAX))
                                : 0;
    return geometry;
}

uint64_t FsInfoSector512(const Fat32Geometry& geometry) { return uint64_t{kFsInfoSector} * SectorRatio(geometry); }

uint64_t BackupBootSector512(const Fat32Geometry& geometry) {
    return uint64_t{kBackupBootSector} * SectorRatio(geometry);
}

// Mixes date and time into two 16-bit halves, and carries beyond 16 bits are dropped. Month 3, day
// 5, 20 s and 400 ms give 0x1895; 14:30 in 2024 gives 0x1606, so the serial is 0x16061895.
uint32_t MakeVolumeSerial(const LocalTimeParts& now) {
    uint32_t low = static_cast<uint32_t>((now.month + now.second) * 256 + now.day + now.milliseconds) & 0xFFFF;
    uint32_t high = static_cast<uint32_t>(now.hour * 256 + now.minute + now.year) & 0xFFFF;
    return (high << 16) | low;
}

SectorImage EncodeFat32BootSector(const Fat32Geometry& geometry, uint32_t sectorsPerTrack, uint32_t heads,
                                  uint32_t volumeSerial) {
    const uint32_t ratio = SectorRatio(geometry);
    RawBootSector raw;
    std::memset(&raw, 0, sizeof raw);
    raw.jump[0] = 0xEB;
    raw.jump[1] = 0x58;
    raw.jump[2] = 0x90;
    PutText(raw.oemName, "MSDOS5.0", 8);
    putLe16(raw.bytesPerSector, geometry.bytesPerSector);
    raw.sectorsPerCluster = static_cast<uint8_t>(geometry.sectorsPerCluster / ratio);
    putLe16(raw.reservedSectors, geometry.reservedSectors / ratio);
    raw.fatCount = 2;
    raw.media = kMediaFixedDisk;
    putLe16(raw.sectorsPerTrack, sectorsPerTrack);
    putLe16(raw.heads, heads);
    putLe32(raw.totalSectors32, static_cast<uint32_t>(geometry.totalSectors / ratio));
    putLe32(raw.sectorsPerFat32, geometry.sectorsPerFat / ratio);
    putLe32(raw.rootCluster, kRootCluster);
    putLe16(raw.fsInfoSector, kFsInfoSector);
    putLe16(raw.backupBootSector, kBackupBootSector);
    raw.driveNumber = kDriveNumberHardDisk;
    raw.bootSignature = kExtendedBootSignature;
    putLe32(raw.volumeSerial, volumeSerial);
    // The volume's own label goes into the root directory's label entry.
    PutText(raw.volumeLabel, "NO NAME    ", 11);
    PutText(raw.fsType, "FAT32   ", 8);
    putLe16(raw.signature, kBootSignature);

    SectorImage image;
    std::memcpy(image.data(), &raw, sizeof raw);
    return image;
}

void RefuseUnusableClusters(uint32_t sectorsPerCluster, uint32_t bytesPerSector) {
    // The layout is made of whole sectors of the volume, which FAT32 allows
    // from 512 to 4096 bytes.
    if (!UsableSectorSize(bytesPerSector))
        throw SimpleException(SectorSizeError(bytesPerSector), SimpleException::kUserMessage);
    // The sectors-per-cluster field is one byte and must be a power of two,
    // and FAT32 clusters are at most 64 KB.
    if (sectorsPerCluster == 0 || sectorsPerCluster > kMaxSectorsPerCluster ||
        (sectorsPerCluster & (sectorsPerCluster - 1)) != 0 ||
        uint64_t{sectorsPerCluster} * kSectorSize < bytesPerSector)
        throw SimpleException(ClusterSizeUnusableError(uint64_t{sectorsPerCluster} * kSectorSize),
                              SimpleException::kUserMessage);
}

SectorImage BuildFat32BootSector(const Fat32Geometry& geometry, uint32_t sectorsPerTrack, uint32_t heads) {
    return EncodeFat32BootSector(geometry, sectorsPerTrack, heads, MakeVolumeSerial(CurrentLocalTime()));
}

SectorImage BuildFat32BootSector(uint32_t sectorsPerCluster, uint32_t totalSectors,
                                 uint32_t sectorsPerTrack, uint32_t heads,
                                 uint32_t bytesPerSector) {
    RefuseUnusableClusters(sectorsPerCluster, bytesPerSector);
    return BuildFat32BootSector(ComputeFat32Geometry(sectorsPerCluster, totalSectors, bytesPerSector),
                                sectorsPerTrack, heads);
}

SectorImage BuildFat32FsInfoSector() {
    SectorImage image;
    image.fill(0);
    return image;
}
