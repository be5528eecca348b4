#pragma once
// The boot sector and BPB of an existing FAT32 volume, read and checked: the
// geometry every later step trusts. Sector numbers here are 512-byte sectors
// (the device's unit), counts in the volume's own sectors are converted.
#include <cstdint>
#include <string>

struct FatBootRecord {
    uint32_t bytesPerSector;      // the volume's own sector: 512 to 4096
    uint32_t sectorsPerCluster;   // in the volume's sectors, as the BPB says
    uint32_t clusterBytes;        // 512 bytes to 64 KiB
    uint32_t sectorRatio;         // 512-byte sectors per volume sector
    uint32_t fatCount;            // 1 or 2
    uint32_t activeFat;           // the copy drivers read: 0 unless mirroring is off
    bool mirroring;               // every copy is written (extended flags bit 7 clear)
    uint64_t reservedSectors512;
    uint64_t sectorsPerFat512;
    uint64_t firstDataSector512;  // where cluster 2 starts
    uint64_t totalSectors512;
    uint32_t clusterCount;        // valid clusters are 2 to clusterCount + 1
    uint32_t rootCluster;
    uint64_t fsInfoSector512;     // 0 when the BPB names none
    uint64_t backupBootSector512; // 0 when the BPB names none
    uint8_t media;
    uint8_t ntFlags;              // byte 0x41: bit 0 set by drivers while the volume is in use
    bool hasSerialAndLabel;       // extended boot signature 0x29
    uint32_t serial;
    uint8_t label[11];
    // Where the volume starts on its disk and the disk's old CHS geometry,
    // for loaders that still ask; a new boot sector on the volume keeps them.
    uint32_t hiddenSectors;
    uint16_t sectorsPerTrack;
    uint16_t heads;

    // Whether the data area starts on a multiple of the cluster size,
    // counted from the volume's first sector.
    bool DataAreaAligned() const { return firstDataSector512 % (clusterBytes / 512) == 0; }
    // The first 512-byte sector of a cluster (2 to clusterCount + 1).
    uint64_t ClusterSector512(uint32_t cluster) const {
        return firstDataSector512 + uint64_t{cluster - 2} * (clusterBytes / 512);
    }
};

// Reads the boot sector from the first bytesAvailable bytes (at least 512)
// of a volume of deviceSectors512 sectors. False, with *why a sentence, when
// it is no FAT32 boot sector this reader can trust.
bool ParseFatBootRecord(const uint8_t* sector, uint64_t deviceSectors512, FatBootRecord* out, std::wstring* why);

// Whether the sector looks like a FAT32 boot sector at all (signature, a
// FAT32 BPB: no root entries, no 16-bit FAT size), before ParseFatBootRecord
// says whether it can be trusted.
bool LooksLikeFat32BootSector(const uint8_t* sector512);
