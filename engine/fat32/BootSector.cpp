/*
 * Plans the layout of a FAT32 volume and encodes it as a boot sector. From a cluster size and a
 * sector count, the checks run first, then LayOutFat32 sizes the FATs and places the data area,
 * and EncodeFat32BootSector writes the resulting geometry as little-endian fields.
 * ReadFat32Geometry goes the other way and recovers a geometry from an existing sector.
 * LayOutFat32 reports problems as codes, which ComputeFat32Geometry turns into exceptions with
 * messages for the user.
 */
#include "engine/fat32/BootSector.h"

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
    // Widened before multiplying, because the volume size two lines down exceeds 32 bits.
    int64_t clusterBytes = static_cast<int64_t>(sectorsPerCluster) * kSectorSize;
    int64_t volumeBytes = clusterBytes * kMaxClusterCount;
    return FormatW(L"The cluster size is too small to convert to FAT32,\nThe max suppurted size "
                   L"of FAT32 volume is %s with %s cluster size.",
                   FormatSize(volumeBytes).c_str(), FormatSize(clusterBytes).c_str());
}

std::wstring SectorSizeError(uint32_t bytesPerSector) {
    return FormatW(L"The volume uses sectors of %u bytes; only volumes with 512-byte sectors "
                   L"can be converted to FAT32.",
                   bytesPerSector);
}

std::wstring ClusterSizeUnusableError(uint64_t clusterBytes) {
    return FormatW(L"The volume's cluster size of %s cannot be used by FAT32, which allows "
                   L"clusters of 512 bytes to 64 KB.",
                   FormatSize(static_cast<int64_t>(clusterBytes)).c_str());
}

// Fills geometry only when it returns kNone; on a fault the caller's structure is untouched. The
// alignment must be a multiple of the cluster size, and the data area starts on a multiple of it.
Fat32LayoutFault LayOutFat32(uint32_t sectorsPerCluster, uint32_t alignSectors, uint32_t totalSectors,
                             Fat32Geometry* geometry) {
    const uint64_t s = sectorsPerCluster;
    const uint64_t t = totalSectors;
    const uint64_t align = alignSectors;
    if (s == 0 || align < s || align % s != 0)
        return Fat32LayoutFault::kBadClusterSize;

    // The smallest F whose 128 * F entries cover the C + 2 entries of a volume
    // with at least 16 reserved sectors: F * (128S + 2) >= T + 2S - 16. In 64
    // bits, so that a tiny volume cannot wrap the subtraction.
    uint64_t needed = t + 2 * s;
    // Example with S = 8 and T = 2097152: 2097152 / 1026 rounds up to F = 2045. The data area then
    // starts at 4106 rounded up to 4112, which leaves 261630 clusters, and the FAT's 261760
    // entries cover those plus 2.
    uint64_t sectorsPerFat =
        needed > kMinReservedSectors ? CeilDiv(needed - kMinReservedSectors, kFatEntriesPerSector * s + 2) : 1;
    if (sectorsPerFat == 0)
        sectorsPerFat = 1;
    if (sectorsPerFat * kSectorSize > kMaxFatBytes)
        return Fat32LayoutFault::kFatTooLarge;

    // D is the smallest multiple of the alignment that is at least 2F + 16.
    // A larger D only leaves fewer clusters, which the FAT still covers.
    uint64_t firstDataSector = CeilDiv(2 * sectorsPerFat + kMinReservedSectors, align) * align;
    // At least one whole cluster must fit after the FATs; this also keeps the subtraction below
    // from wrapping.
    if (firstDataSector + s > t)
        return Fat32LayoutFault::kNoDataCluster;
    uint64_t clusterCount = (t - firstDataSector) / s;
    if (clusterCount > kMaxClusterCount)
        return Fat32LayoutFault::kTooManyClusters;

    geometry->sectorsPerCluster = sectorsPerCluster;
    geometry->sectorsPerFat = static_cast<uint32_t>(sectorsPerFat);
    // The sectors gained by rounding go to the reserved area, so the second FAT ends exactly where
    // the data begins. In the example above that is 4112 - 4090 = 22.
    geometry->reservedSectors = static_cast<uint32_t>(firstDataSector - 2 * sectorsPerFat);
    geometry->firstDataSector = static_cast<uint32_t>(firstDataSector);
    geometry->clusterCount = static_cast<uint32_t>(clusterCount);
    // Sectors at the end that do not fill a cluster are left out of the volume.
    geometry->totalSectors = static_cast<uint32_t>(firstDataSector + clusterCount * s);
    return Fat32LayoutFault::kNone;
}

Fat32Geometry ComputeFat32Geometry(uint32_t sectorsPerCluster, uint32_t totalSectors) {
    Fat32Geometry geometry;
    // Aligning to one cluster keeps the reserved area between 16 and 15 + sectorsPerCluster
    // sectors.
    switch (LayOutFat32(sectorsPerCluster, sectorsPerCluster, totalSectors, &geometry)) {
        case Fat32LayoutFault::kNone:
            return geometry;
        case Fat32LayoutFault::kBadClusterSize:
            throw SimpleException(std::wstring(L"The cluster size of the volume is not valid."),
                                  SimpleException::kUserMessage);
        case Fat32LayoutFault::kNoDataCluster:
            throw SimpleException(std::wstring(L"The volume is too small to convert to FAT32."),
                                  SimpleException::kUserMessage);
        // kFatTooLarge and kTooManyClusters end here; both mean the clusters are too small for
        // this many sectors.
        default:
            throw SimpleException(FormatClusterSizeError(sectorsPerCluster), SimpleException::kUserMessage);
    }
}

Fat32Geometry ReadFat32Geometry(const SectorImage& bootSector) {
    RawBootSector raw;
    std::memcpy(&raw, bootSector.data(), sizeof raw);
    Fat32Geometry geometry;
    geometry.sectorsPerCluster = raw.sectorsPerCluster;
    geometry.sectorsPerFat = le32(raw.sectorsPerFat32);
    geometry.reservedSectors = le16(raw.reservedSectors);
    // The FAT count comes from the sector itself, and the product is formed in 64 bits so that it
    // cannot wrap.
    uint64_t firstDataSector =
        geometry.reservedSectors + static_cast<uint64_t>(raw.fatCount) * geometry.sectorsPerFat;
    geometry.totalSectors = le32(raw.totalSectors32);
    geometry.firstDataSector = static_cast<uint32_t>(firstDataSector);
    // Zero stands for a sector with no cluster size or no room for data, and avoids both a
    // division by zero and a wrapped subtraction.
    geometry.clusterCount =
        geometry.sectorsPerCluster != 0 && geometry.totalSectors > firstDataSector
            ? static_cast<uint32_t>((geometry.totalSectors - firstDataSector) /
                                    geometry.sectorsPerCluster)
            : 0;
    return geometry;
}

// Mixes date and time into two 16-bit halves, and carries beyond 16 bits are dropped. Month 3, day
// 5, 20 s and 400 ms give 0x1895; 14:30 in 2024 gives 0x1606, so the serial is 0x16061895.
uint32_t MakeVolumeSerial(const LocalTimeParts& now) {
    uint32_t low = static_cast<uint32_t>((now.month + now.second) * 256 + now.day + now.milliseconds) & 0xFFFF;
    uint32_t high = static_cast<uint32_t>(now.hour * 256 + now.minute + now.year) & 0xFFFF;
    return (high << 16) | low;
}

SectorImage EncodeFat32BootSector(const Fat32Geometry& geometry, uint32_t sectorsPerTrack,
                                  uint32_t heads, uint32_t bytesPerSector, uint32_t volumeSerial) {
    RawBootSector raw;
    // Fields not set below must read as zero; FAT32 requires that of the older 16-bit size fields
    // and the root entry count.
    std::memset(&raw, 0, sizeof raw);
    raw.jump[0] = 0xEB;
    raw.jump[1] = 0x58;
    raw.jump[2] = 0x90;
    PutText(raw.oemName, "MSDOS5.0", 8);
    putLe16(raw.bytesPerSector, bytesPerSector);
    // The field is one byte, so the value must already have been limited, as
    // RefuseUnusableClusters does.
    raw.sectorsPerCluster = static_cast<uint8_t>(geometry.sectorsPerCluster);
    putLe16(raw.reservedSectors, geometry.reservedSectors);
    raw.fatCount = 2;
    raw.media = kMediaFixedDisk;
    putLe16(raw.sectorsPerTrack, sectorsPerTrack);
    putLe16(raw.heads, heads);
    putLe32(raw.totalSectors32, geometry.totalSectors);
    putLe32(raw.sectorsPerFat32, geometry.sectorsPerFat);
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

// Must run before the layout is computed, because LayOutFat32 does not check for a power of two.
// That test clears the lowest set bit: 8 & 7 is 0 and passes, 12 & 11 is 8 and is refused.
void RefuseUnusableClusters(uint32_t sectorsPerCluster, uint32_t bytesPerSector) {
    // Every sector number of the layout counts 512-byte sectors and the FAT
    // size assumes 128 entries per sector, so another sector size would give
    // a boot sector that contradicts the layout.
    if (bytesPerSector != kSectorSize)
        throw SimpleException(SectorSizeError(bytesPerSector), SimpleException::kUserMessage);
    // The sectors-per-cluster field is one byte and must be a power of two.
    if (sectorsPerCluster == 0 || sectorsPerCluster > kMaxSectorsPerCluster ||
        (sectorsPerCluster & (sectorsPerCluster - 1)) != 0)
        throw SimpleException(ClusterSizeUnusableError(static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector),
                              SimpleException::kUserMessage);
}

// Makes no checks of its own, so the geometry must already be valid. The serial comes from the
// clock, so two calls with equal arguments can give different sectors.
SectorImage BuildFat32BootSector(const Fat32Geometry& geometry, uint32_t sectorsPerTrack, uint32_t heads,
                                 uint32_t bytesPerSector) {
    return EncodeFat32BootSector(geometry, sectorsPerTrack, heads, bytesPerSector,
                                 MakeVolumeSerial(CurrentLocalTime()));
}

SectorImage BuildFat32BootSector(uint32_t sectorsPerCluster, uint32_t totalSectors,
                                 uint32_t sectorsPerTrack, uint32_t heads,
                                 uint32_t bytesPerSector) {
    RefuseUnusableClusters(sectorsPerCluster, bytesPerSector);
    return BuildFat32BootSector(ComputeFat32Geometry(sectorsPerCluster, totalSectors), sectorsPerTrack, heads,
                                bytesPerSector);
}

SectorImage BuildFat32FsInfoSector() {
    SectorImage image;
    image.fill(0);
    return image;
}
