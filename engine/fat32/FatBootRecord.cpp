#include "engine/fat32/FatBootRecord.h"

#include <cstring>

#include "common/WinFormat.h"
#include "engine/fat32/Layout.h"

using namespace fat32;

namespace {

bool PowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

bool Refuse(std::wstring* why, const std::wstring& text) {
    *why = text;
    return false;
}

const uint32_t kMaxClusterBytes = 64 * 1024;

}  // namespace

bool LooksLikeFat32BootSector(const uint8_t* sector) {
    const RawBootSector* boot = reinterpret_cast<const RawBootSector*>(sector);
    return le16(boot->signature) == kBootSignature && le16(boot->rootEntryCount) == 0 &&
           le16(boot->sectorsPerFat16) == 0 && le32(boot->sectorsPerFat32) != 0;
}

bool ParseFatBootRecord(const uint8_t* sector, uint64_t deviceSectors512, FatBootRecord* out, std::wstring* why) {
    const RawBootSector* boot = reinterpret_cast<const RawBootSector*>(sector);
    if (!LooksLikeFat32BootSector(sector))
        return Refuse(why, L"The volume has no FAT32 boot sector.");
    FatBootRecord record;
    std::memset(&record, 0, sizeof record);
    record.bytesPerSector = le16(boot->bytesPerSector);
    if (!PowerOfTwo(record.bytesPerSector) || record.bytesPerSector < 512 || record.bytesPerSector > kMaxSectorBytes)
        return Refuse(why, FormatW(L"The FAT32 boot sector gives sectors of %u bytes; only 512 to 4096 bytes, "
                                   L"a power of two, are possible.",
                                   record.bytesPerSector));
    record.sectorRatio = record.bytesPerSector / 512;
    record.sectorsPerCluster = boot->sectorsPerCluster;
    const uint64_t clusterBytes = uint64_t{record.sectorsPerCluster} * record.bytesPerSector;
    if (!PowerOfTwo(record.sectorsPerCluster) || clusterBytes > kMaxClusterBytes)
        return Refuse(why, FormatW(L"The FAT32 boot sector gives clusters of %u sectors of %u bytes; FAT32 "
                                   L"clusters are a power of two up to 64 KiB.",
                                   record.sectorsPerCluster, record.bytesPerSector));
    record.clusterBytes = static_cast<uint32_t>(clusterBytes);
    record.fatCount = boot->fatCount;
    if (record.fatCount < 1 || record.fatCount > 2)
        return Refuse(why, FormatW(L"The FAT32 boot sector gives %u copies of the FAT; 1 or 2 are possible.",
                                   record.fatCount));
    const uint32_t extFlags = le16(boot->extFlags);
    record.mirroring = (extFlags & 0x80) == 0;
    record.activeFat = record.mirroring ? 0 : extFlags & 0x0F;
    if (record.activeFat >= record.fatCount)
        return Refuse(why, L"The FAT32 boot sector names an active FAT copy that does not exist.");
    if (le16(boot->fsVersion) != 0)
        return Refuse(why, L"The FAT32 boot sector gives a FAT32 version other than 0.0.");

    const uint64_t ratio = record.sectorRatio;
    const uint64_t reserved = le16(boot->reservedSectors);
    const uint64_t sectorsPerFat = le32(boot->sectorsPerFat32);
    const uint64_t totalOwn = le16(boot->totalSectors16) != 0 ? le16(boot->totalSectors16) : le32(boot->totalSectors32);
    if (reserved == 0)
        return Refuse(why, L"The FAT32 boot sector gives no reserved sectors.");
    // All in 64 bits: 2^16 reserved + 2 * 2^32 FAT sectors of 8 * 512 bytes fit easily.
    record.reservedSectors512 = reserved * ratio;
    record.sectorsPerFat512 = sectorsPerFat * ratio;
    record.totalSectors512 = totalOwn * ratio;
    record.firstDataSector512 = record.reservedSectors512 + record.fatCount * record.sectorsPerFat512;
    if (record.totalSectors512 > deviceSectors512)
        return Refuse(why, FormatW(L"The FAT32 boot sector gives the volume %llu sectors, but the device holds "
                                   L"only %llu.",
                                   static_cast<unsigned long long>(totalOwn),
                                   static_cast<unsigned long long>(deviceSectors512 / ratio)));
    const uint64_t clusterSectors512 = record.clusterBytes / 512;
    if (record.firstDataSector512 + clusterSectors512 > record.totalSectors512)
        return Refuse(why, L"The FAT32 boot sector leaves no room for a data cluster.");
    const uint64_t clusterCount = (record.totalSectors512 - record.firstDataSector512) / clusterSectors512;
    if (clusterCount > kMaxClusterCount)
        return Refuse(why, FormatW(L"The FAT32 boot sector gives %llu clusters; FAT32 numbers at most 268435445.",
                                   static_cast<unsigned long long>(clusterCount)));
    // The FAT must hold an entry for every cluster and the two reserved ones.
    if ((clusterCount + 2) * 4 > record.sectorsPerFat512 * 512)
        return Refuse(why, L"The FAT32 boot sector gives a FAT too small for the volume's clusters.");
    record.clusterCount = static_cast<uint32_t>(clusterCount);
    record.rootCluster = le32(boot->rootCluster);
    if (record.rootCluster < kFirstDataCluster || record.rootCluster > record.clusterCount + 1)
        return Refuse(why, FormatW(L"The FAT32 boot sector names cluster %u as the root folder's, outside the "
                                   L"volume's clusters.",
                                   record.rootCluster));
    const uint64_t fsInfo = le16(boot->fsInfoSector);
    const uint64_t backup = le16(boot->backupBootSector);
    // 0 and 0xFFFF both mean "none".
    record.fsInfoSector512 = fsInfo != 0 && fsInfo != 0xFFFF && fsInfo < reserved ? fsInfo * ratio : 0;
    record.backupBootSector512 = backup != 0 && backup != 0xFFFF && backup < reserved ? backup * ratio : 0;
    record.media = boot->media;
    record.ntFlags = boot->reserved1;
    record.hiddenSectors = le32(boot->hiddenSectors);
    record.sectorsPerTrack = le16(boot->sectorsPerTrack);
    record.heads = le16(boot->heads);
    record.hasSerialAndLabel = boot->bootSignature == kExtendedBootSignature;
    if (record.hasSerialAndLabel) {
        record.serial = le32(boot->volumeSerial);
        std::memcpy(record.label, boot->volumeLabel, sizeof record.label);
    }
    *out = record;
    return true;
}
