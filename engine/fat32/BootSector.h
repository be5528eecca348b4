#pragma once
// Where the FAT32 structures lie on the volume, and the FAT32 boot sector and
// FSInfo sector that describe them. All sector numbers are 512-byte sectors;
// on a volume with larger sectors every structure starts and ends on one of
// its sectors, and the boot sector counts in them.
#include <cstdint>
#include <string>

#include "engine/fat32/Layout.h"
#include "engine/fat32/LocalTime.h"

// The layout is chosen so that the data area starts on a cluster boundary of
// the old file system and clusters keep their size: every old cluster behind
// the system area is then exactly one FAT32 cluster.
struct Fat32Geometry {
    uint32_t sectorsPerCluster;  // S
    uint32_t sectorsPerFat;      // F
    uint32_t reservedSectors;    // R: boot, FSInfo, backup, and fill to a cluster boundary
    uint32_t firstDataSector;    // D = R + 2F, a multiple of S
    uint32_t clusterCount;       // C: valid clusters are 2 to C + 1
    uint64_t totalSectors;       // R + 2F + C*S; a partial last cluster is left out
    uint32_t bytesPerSector = fat32::kSectorSize;  // the volume's own sector, the unit of the boot sector
};

// The volume's own sectors, in sectors of 512 bytes (1 to 8).
inline uint32_t SectorRatio(const Fat32Geometry& geometry) { return geometry.bytesPerSector / fat32::kSectorSize; }

// The geometry for a volume of totalSectors with clusters of sectorsPerCluster.
// Throws SimpleException (code 1): the cluster-size text when the volume
// would have more than 268435445 clusters, FAT32's most, or a sentence of its
// own when the volume has no room for a single data cluster. Volumes of 2^32
// of their own sectors and more are refused before (VolumeSizeError).
Fat32Geometry ComputeFat32Geometry(uint32_t sectorsPerCluster, uint64_t totalSectors,
                                   uint32_t bytesPerSector = fat32::kSectorSize);

// What keeps LayOutFat32 from giving a geometry.
enum class Fat32LayoutFault { kNone, kBadClusterSize, kFatTooLarge, kNoDataCluster, kTooManyClusters };

// The geometry as ComputeFat32Geometry makes it, with the first data sector
// on a multiple of alignSectors (a multiple of sectorsPerCluster: the
// old file system's cluster when FAT32 clusters are smaller), in sectors of
// bytesPerSector (512 to 4096, a power of two): the reserved area and each
// FAT are whole sectors of that size. Throws nothing.
Fat32LayoutFault LayOutFat32(uint32_t sectorsPerCluster, uint32_t alignSectors, uint64_t totalSectors,
                             Fat32Geometry* geometry, uint32_t bytesPerSector = fat32::kSectorSize);

// Whether FAT32 can be laid out in sectors of this many bytes.
bool UsableSectorSize(uint32_t bytesPerSector);

// The geometry that a boot sector image describes (two FATs, fields as written
// by BuildFat32BootSector).
Fat32Geometry ReadFat32Geometry(const fat32::SectorImage& bootSector);

// Refuses volumes this layout cannot describe, then builds the boot sector with
// the label "NO NAME" and a serial number from the local time. Throws
// SimpleException (code 1) for a sector size FAT32 cannot be laid out in, a
// cluster size FAT32 cannot hold, and the limits of ComputeFat32Geometry.
fat32::SectorImage BuildFat32BootSector(uint32_t sectorsPerCluster, uint32_t totalSectors,
                                        uint32_t sectorsPerTrack, uint32_t heads,
                                        uint32_t bytesPerSector);

// Throws the refusal of BuildFat32BootSector for a sector size FAT32 cannot
// be laid out in or a cluster size FAT32 cannot hold (sectorsPerCluster in
// sectors of 512 bytes).
void RefuseUnusableClusters(uint32_t sectorsPerCluster, uint32_t bytesPerSector);

// The boot sector for a geometry chosen elsewhere, in the geometry's sectors,
// serial number from the clock.
fat32::SectorImage BuildFat32BootSector(const Fat32Geometry& geometry, uint32_t sectorsPerTrack,
                                        uint32_t heads);

// The same image with a given serial number (BuildFat32BootSector takes it
// from the clock).
fat32::SectorImage EncodeFat32BootSector(const Fat32Geometry& geometry, uint32_t sectorsPerTrack,
                                         uint32_t heads, uint32_t volumeSerial);

// Where the FSInfo sector and the backup boot sector lie, in sectors of 512
// bytes: their numbers in the boot sector count the volume's own sectors.
uint64_t FsInfoSector512(const Fat32Geometry& geometry);
uint64_t BackupBootSector512(const Fat32Geometry& geometry);

// The volume serial number made from a local date and time.
uint32_t MakeVolumeSerial(const LocalTimeParts& now);

// The FSInfo sector as written: all zero. Without its signatures every driver
// counts the free clusters itself, so no stale count can mislead it.
fat32::SectorImage BuildFat32FsInfoSector();

// The refusals of volumes whose sectors FAT32 cannot be laid out in, and of
// clusters FAT32 cannot describe (more than 64 KB, or not a power of two).
std::wstring SectorSizeError(uint32_t bytesPerSector);
std::wstring ClusterSizeUnusableError(uint64_t clusterBytes);
// The refusal of NTFS clusters larger than NTFS's largest (2 MB).
std::wstring NtfsClusterSizeError(uint64_t clusterBytes);
// The refusal of a volume whose sectors are smaller than its disk's.
std::wstring DiskSectorSizeError(uint32_t volumeSectorBytes, uint32_t diskSectorBytes);

// "The cluster size is too small to convert to FAT32, ..." with the largest
// volume and the cluster size for sectorsPerCluster.
std::wstring FormatClusterSizeError(uint32_t sectorsPerCluster);

// Whether a volume of totalSectors (of 512 bytes) has fewer than 2^32 of its
// own sectors, as the boot sector counts them; and the refusal of one that
// has not ("... 2TB", "... 16TB" with 4096-byte sectors).
bool FitsSectorCount(uint64_t totalSectors, uint32_t bytesPerSector);
std::wstring VolumeSizeError(uint32_t bytesPerSector);
