#pragma once
// What the NTFS writer is given: the volume's geometry, the clusters that
// already hold data, and the tree of folders and files to describe. The
// writer never moves or reads file data; it only points $DATA at it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ntfs/Layout.h"

namespace ntfs {

struct ClusterRun {
    uint64_t lcn;
    uint64_t count;
};

struct WriteGeometry {
    uint32_t bytesPerSector = 512;      // 512 or 4096
    uint32_t bytesPerCluster = 4096;    // a power of two, 512 B to 64 KiB, at least one sector
    uint64_t totalSectors = 0;          // the whole volume, in its own sectors; the last one gets the backup boot sector
    uint64_t serial = 0;
    std::u16string label;               // at most 32 UTF-16 units
    // Where the volume starts on its disk and the disk's old geometry, kept
    // in the boot sector for loaders that ask (a FAT boot sector has them).
    uint32_t hiddenSectors = 0;
    uint16_t sectorsPerTrack = 63;
    uint16_t heads = 255;
};

// The clusters NTFS counts: those before its last sector, which the backup
// boot sector takes. False when the geometry has no such clusters or their
// bytes overflow.
inline bool NtfsVolumeClusters(const WriteGeometry& g, uint64_t* clusters) {
    uint64_t bytes = 0;
    if (g.totalSectors < 2 || g.bytesPerCluster == 0 || !MulU64(g.totalSectors - 1, g.bytesPerSector, &bytes))
        return false;
    *clusters = bytes / g.bytesPerCluster;
    return true;
}

// FILETIME values (100 ns since 1601, UTC) as $STANDARD_INFORMATION keeps them.
struct WriteTimes {
    uint64_t creation = 0;
    uint64_t modification = 0;
    uint64_t mftChange = 0;
    uint64_t access = 0;
};

// DOS attribute bits as $STANDARD_INFORMATION keeps them.
enum : uint32_t {
    kDosReadOnly = 0x01,
    kDosHidden = 0x02,
    kDosSystem = 0x04,
    kDosArchive = 0x20,
};

struct WriteItem {
    // The long (Win32) name. dosName, when not empty, is its 8.3 partner; when
    // empty, nameIsDos says whether the long name is itself a valid 8.3 name
    // (one Win32-and-DOS name) or a Win32 name without a short partner.
    std::u16string name;
    std::u16string dosName;
    bool nameIsDos = false;

    bool isDirectory = false;
    WriteTimes times;
    uint32_t dosAttributes = 0;  // kDos* bits; the directory bit follows isDirectory

    // Files: the size in bytes and the clusters that hold it, in file order.
    // The runs cover exactly the clusters the size needs. A resident file
    // keeps residentData in its record instead (size equals its length).
    uint64_t size = 0;
    std::vector<ClusterRun> runs;
    bool resident = false;
    std::vector<uint8_t> residentData;

    std::vector<WriteItem> children;  // folders only
};

struct WriteInput {
    WriteGeometry geometry;
    // Clusters in use besides the files' runs (which count as in use anyway):
    // the metadata is placed only where neither lies.
    std::vector<ClusterRun> inUse;
    // Clusters the metadata must keep off that $Bitmap still marks free:
    // what the volume needs only until the new boot sector is written (a
    // FAT32 volume's own structures when no way back is kept in it). Apart
    // from the files' runs and inUse.
    std::vector<ClusterRun> keepOff;
    // The root folder: its name is ignored, its times and attributes kept.
    WriteItem root;
};

}  // namespace ntfs
