#pragma once
// FAT32 on-disk structures as this converter writes them. Every structure is
// made of bytes only, so its size and offsets are exactly the disk's; multi-byte
// fields are little-endian and go through the helpers below, never through a
// cast to an integer type (disk buffers are unaligned).
#include <array>
#include <cstddef>
#include <cstdint>

namespace fat32 {

// ---- little-endian helpers ----------------------------------------------
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void putLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline uint64_t le64(const uint8_t* p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }
inline void putLe64(uint8_t* p, uint64_t v) {
    putLe32(p, static_cast<uint32_t>(v));
    putLe32(p + 4, static_cast<uint32_t>(v >> 32));
}

// ---- sizes and magic values ---------------------------------------------
const uint32_t kSectorSize = 512;           // the unit of every sector number here
const uint32_t kFatEntriesPerSector = kSectorSize / 4;
const uint32_t kDirEntrySize = 32;
const uint32_t kFirstDataCluster = 2;       // clusters 0 and 1 are the FAT's own
const uint32_t kRootCluster = 2;

const uint32_t kFatEntryMask = 0x0FFFFFFF;  // the upper 4 bits are reserved
const uint32_t kFatFree = 0;
const uint32_t kEndOfChain = 0x0FFFFFFF;    // the only end marker written
const uint32_t kFatEntry0 = 0x0FFFFFF8;     // media byte F8 in the low byte
const uint32_t kFatEntry1 = 0x0FFFFFFF;

const uint32_t kMaxClusterCount = 268435445;       // 0x0FFFFFF5: FAT32's own limit, 28-bit entries
const uint32_t kClusterNumberBits = 28;
const uint64_t kMaxFatBytes = 1ull << 30;           // a FAT of those clusters fits in 1 GiB
const uint64_t kMaxOwnSectors = 1ull << 32;         // the boot sector's count of the volume's sectors is 32 bits
const uint32_t kMaxSectorsPerCluster = 128;         // one byte, a power of two
const uint32_t kMaxNtfsClusterSectors = 4096;       // NTFS's largest cluster, 2 MB, served by several
const uint16_t kBootSignature = 0xAA55;
const uint8_t kMediaFixedDisk = 0xF8;
const uint8_t kDriveNumberHardDisk = 0x80;
const uint8_t kExtendedBootSignature = 0x29;
const uint16_t kFsInfoSector = 1;
const uint16_t kBackupBootSector = 6;
const uint32_t kMinReservedSectors = 16;
const uint32_t kMinReservedOwnSectors = 8;   // up to the backup boot sector's FSInfo, in the volume's sectors
const uint32_t kMaxSectorBytes = 4096;       // the largest sector FAT32 is laid out in

const uint32_t kFsInfoLeadSignature = 0x41615252;    // "RRaA"
const uint32_t kFsInfoStructSignature = 0x61417272;  // "rrAa"
const uint32_t kFsInfoTrailSignature = 0xAA550000;
const uint32_t kFsInfoUnknown = 0xFFFFFFFF;

// Directory entry attribute bits.
const uint8_t kAttrReadOnly = 0x01;
const uint8_t kAttrHidden = 0x02;
const uint8_t kAttrSystem = 0x04;
const uint8_t kAttrVolumeId = 0x08;
const uint8_t kAttrDirectory = 0x10;
const uint8_t kAttrArchive = 0x20;
const uint8_t kAttrLongName = 0x0F;  // read-only, hidden, system and volume id together

// Case flags (byte 12): the base name or extension is shown in lower case.
const uint8_t kCaseLowerBase = 0x08;
const uint8_t kCaseLowerExt = 0x10;

const uint8_t kDeletedMarker = 0xE5;       // first name byte of a free entry
const uint8_t kEscapedE5 = 0x05;           // how a name starting with byte E5 is stored
const uint8_t kLastLongEntryFlag = 0x40;   // on the long entry that comes first on disk
const uint32_t kLongEntryChars = 13;       // UTF-16 units per long-name entry
const uint32_t kMaxLongNameChars = 255;

typedef std::array<uint8_t, kSectorSize> SectorImage;
typedef std::array<uint8_t, 11> ShortNameField;  // 8 base bytes + 3 extension bytes, blank padded

// ---- boot sector (sector 0, backup at sector 6) --------------------------
struct RawBootSector {
    uint8_t jump[3];               // 0x00  EB 58 90
    uint8_t oemName[8];            // 0x03
    uint8_t bytesPerSector[2];     // 0x0B
    uint8_t sectorsPerCluster;     // 0x0D
    uint8_t reservedSectors[2];    // 0x0E
    uint8_t fatCount;              // 0x10
    uint8_t rootEntryCount[2];     // 0x11  0 on FAT32
    uint8_t totalSectors16[2];     // 0x13  0 on FAT32
    uint8_t media;                 // 0x15
    uint8_t sectorsPerFat16[2];    // 0x16  0 marks FAT32
    uint8_t sectorsPerTrack[2];    // 0x18
    uint8_t heads[2];              // 0x1A
    uint8_t hiddenSectors[4];      // 0x1C
    uint8_t totalSectors32[4];     // 0x20
    uint8_t sectorsPerFat32[4];    // 0x24
    uint8_t extFlags[2];           // 0x28  0: FAT mirroring on
    uint8_t fsVersion[2];          // 0x2A
    uint8_t rootCluster[4];        // 0x2C
    uint8_t fsInfoSector[2];       // 0x30
    uint8_t backupBootSector[2];   // 0x32
    uint8_t reserved[12];          // 0x34
    uint8_t driveNumber;           // 0x40
    uint8_t reserved1;             // 0x41
    uint8_t bootSignature;         // 0x42  0x29: the next three fields are present
    uint8_t volumeSerial[4];       // 0x43
    uint8_t volumeLabel[11];       // 0x47
    uint8_t fsType[8];             // 0x52
    uint8_t bootCode[420];         // 0x5A
    uint8_t signature[2];          // 0x1FE 55 AA
};
static_assert(sizeof(RawBootSector) == 512, "boot sector is one sector");
static_assert(offsetof(RawBootSector, totalSectors32) == 0x20, "total sectors at 0x20");
static_assert(offsetof(RawBootSector, rootCluster) == 0x2C, "root cluster at 0x2C");
static_assert(offsetof(RawBootSector, volumeSerial) == 0x43, "serial at 0x43");
static_assert(offsetof(RawBootSector, bootCode) == 0x5A, "boot code at 0x5A");
static_assert(offsetof(RawBootSector, signature) == 0x1FE, "signature at 0x1FE");

// ---- FSInfo sector (sector 1) --------------------------------------------
struct RawFsInfo {
    uint8_t leadSignature[4];      // 0x000 0x41615252
    uint8_t reserved1[480];        // 0x004
    uint8_t structSignature[4];    // 0x1E4 0x61417272
    uint8_t freeCount[4];          // 0x1E8 0xFFFFFFFF: unknown
    uint8_t nextFree[4];           // 0x1EC 0xFFFFFFFF: unknown
    uint8_t reserved2[12];         // 0x1F0
    uint8_t trailSignature[4];     // 0x1FC 0xAA550000
};
static_assert(sizeof(RawFsInfo) == 512, "FSInfo is one sector");
static_assert(offsetof(RawFsInfo, structSignature) == 0x1E4, "struct signature at 0x1E4");
static_assert(offsetof(RawFsInfo, trailSignature) == 0x1FC, "trail signature at 0x1FC");

// ---- directory entries ---------------------------------------------------
struct RawShortEntry {
    uint8_t name[11];              // 0x00  8.3 name, blank padded
    uint8_t attributes;            // 0x0B
    uint8_t caseFlags;             // 0x0C
    uint8_t createTenths;          // 0x0D
    uint8_t createTime[2];         // 0x0E
    uint8_t createDate[2];         // 0x10
    uint8_t accessDate[2];         // 0x12
    uint8_t firstClusterHigh[2];   // 0x14
    uint8_t writeTime[2];          // 0x16
    uint8_t writeDate[2];          // 0x18
    uint8_t firstClusterLow[2];    // 0x1A
    uint8_t size[4];               // 0x1C
};
static_assert(sizeof(RawShortEntry) == 32, "directory entry is 32 bytes");
static_assert(offsetof(RawShortEntry, firstClusterHigh) == 0x14, "cluster high at 0x14");
static_assert(offsetof(RawShortEntry, firstClusterLow) == 0x1A, "cluster low at 0x1A");
static_assert(offsetof(RawShortEntry, size) == 0x1C, "size at 0x1C");

struct RawLongEntry {
    uint8_t ordinal;               // 0x00  piece number, 0x40 on the first entry on disk
    uint8_t chars1[10];            // 0x01  UTF-16 units 1-5
    uint8_t attributes;            // 0x0B  0x0F
    uint8_t type;                  // 0x0C  0
    uint8_t checksum;              // 0x0D  of the short entry's 11 name bytes
    uint8_t chars2[12];            // 0x0E  units 6-11
    uint8_t firstCluster[2];       // 0x1A  0
    uint8_t chars3[4];             // 0x1C  units 12-13
};
static_assert(sizeof(RawLongEntry) == 32, "long-name entry is 32 bytes");
static_assert(offsetof(RawLongEntry, chars2) == 0x0E, "units 6-11 at 0x0E");
static_assert(offsetof(RawLongEntry, chars3) == 0x1C, "units 12-13 at 0x1C");

}  // namespace fat32
