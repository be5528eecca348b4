#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/SimpleException.h"
#include "engine/fat32/BootSector.h"

using namespace fat32;

namespace {

std::wstring ErrorOf(uint32_t sectorsPerCluster, uint32_t totalSectors, uint32_t bytesPerSector = 512) {
    try {
        BuildFat32BootSector(sectorsPerCluster, totalSectors, 63, 255, bytesPerSector);
    } catch (const SimpleException& e) {
        EXPECT_EQ(SimpleException::kUserMessage, e.code);
        return e.message;
    }
    return L"(accepted)";
}

TEST(Fat32GeometryTest, KnownVolumes) {
    const struct {
        const char* why;
        uint32_t s, t;
        uint32_t f, r, d, c, total;
    } kCases[] = {
        {"20 GiB, 4 KiB clusters", 8, 41943040, 40881, 22, 81784, 5232657, 41943040},
        {"a million sectors", 8, 1000000, 975, 18, 1968, 124754, 1000000},
        {"largest 32-bit volume, 32 KiB clusters", 64, 4294967295u, 524161, 62, 1048384, 67092482,
         4294967232u},
        {"largest 32-bit volume, 64 KiB clusters", 128, 4294967295u, 262113, 62, 524288, 33550335,
         4294967168u},
        {"64 MiB, 512-byte clusters: the minimum 16 reserved sectors", 1, 131072, 1009, 16, 2034,
         129038, 131072},
        {"1 GiB, 4 KiB clusters", 8, 2097152, 2045, 22, 4112, 261630, 2097152},
        {"last volume with 512-byte clusters: exactly 67108862 clusters", 1, 68157456, 524289, 16,
         1048594, 67108862, 68157456},
        {"2 KiB clusters at the cluster limit, partial last cluster", 4, 269484047, 524289, 18,
         1048596, 67108862, 269484044},
    };
    for (const auto& c : kCases) {
        Fat32Geometry g = ComputeFat32Geometry(c.s, c.t);
        EXPECT_EQ(c.f, g.sectorsPerFat) << c.why;
        EXPECT_EQ(c.r, g.reservedSectors) << c.why;
        EXPECT_EQ(c.d, g.firstDataSector) << c.why;
        EXPECT_EQ(c.c, g.clusterCount) << c.why;
        EXPECT_EQ(c.total, g.totalSectors) << c.why;
    }
}

// The layout rules over a spread of sizes: the FAT covers every cluster with
// the least sectors, the data area starts on a cluster boundary right after
// 16 or more reserved sectors, and no whole cluster of the volume is lost.
TEST(Fat32GeometryTest, LayoutRulesHoldForManySizes) {
    for (uint32_t s = 1; s <= 128; s *= 2) {
        for (uint64_t t = 40000; t <= 0xFFFFFFFFull; t = t * 3 + 12345) {
            Fat32Geometry g;
            try {
                g = ComputeFat32Geometry(s, static_cast<uint32_t>(t));
            } catch (const SimpleException&) {
                EXPECT_GT((t - 16) / s, kMaxClusterCount) << "s " << s << " t " << t;
                continue;
            }
            SCOPED_TRACE(testing::Message() << "s " << s << " t " << t);
            EXPECT_EQ(0u, g.firstDataSector % s);
            EXPECT_EQ(g.firstDataSector, g.reservedSectors + 2 * g.sectorsPerFat);
            EXPECT_GE(g.reservedSectors, 16u);
            EXPECT_LT(g.firstDataSector - s, 2 * g.sectorsPerFat + 16) << "D not the least";
            EXPECT_GE(uint64_t(g.sectorsPerFat) * 128, uint64_t(g.clusterCount) + 2);
            EXPECT_LE(g.totalSectors, t);
            EXPECT_LT(t - g.totalSectors, s);
            EXPECT_EQ(uint64_t(g.totalSectors), g.firstDataSector + uint64_t(g.clusterCount) * s);
            EXPECT_LE(g.clusterCount, kMaxClusterCount);
        }
    }
}

TEST(Fat32GeometryTest, LimitsAndRefusals) {
    const std::wstring kClusterText4K =
        L"The cluster size is too small to convert to FAT32,\nThe max suppurted size of FAT32 "
        L"volume is 1.000 TB with 4.000 KB cluster size.";
    EXPECT_EQ(kClusterText4K, FormatClusterSizeError(8));
    EXPECT_NE(std::wstring::npos, FormatClusterSizeError(128).find(L"is 16.00 TB with 64.00 KB cluster size."));
    // FAT32's most clusters, 268435445, with FATs of 1 GiB each.
    EXPECT_EQ(L"(accepted)", ErrorOf(1, 83886080)) << "40 GiB of 512-byte clusters";
    EXPECT_EQ(L"(accepted)", ErrorOf(1, 272629765)) << "the last volume of 512-byte clusters";
    EXPECT_EQ(FormatClusterSizeError(1), ErrorOf(1, 272629766)) << "one sector past the limit";
    EXPECT_EQ(L"(accepted)", ErrorOf(4, 1077936103));
    EXPECT_EQ(FormatClusterSizeError(4), ErrorOf(4, 1077936104));
    EXPECT_EQ(L"(accepted)", ErrorOf(8, 2151677887)) << "1 TiB less a little of 4 KiB clusters";
    EXPECT_EQ(FormatClusterSizeError(8), ErrorOf(8, 2151677888));
    EXPECT_EQ(kMaxClusterCount, ComputeFat32Geometry(8, 2151677887).clusterCount);
    EXPECT_EQ(2097152u, ComputeFat32Geometry(8, 2151677887).sectorsPerFat) << "1 GiB";
    // The boot sector's 32-bit count of the volume's own sectors.
    EXPECT_TRUE(FitsSectorCount((uint64_t{1} << 32) - 1, 512));
    EXPECT_FALSE(FitsSectorCount(uint64_t{1} << 32, 512));
    EXPECT_TRUE(FitsSectorCount((uint64_t{1} << 35) - 1, 4096));
    EXPECT_FALSE(FitsSectorCount(uint64_t{1} << 35, 4096));
    EXPECT_EQ(L"The coverting volume cannot more than 2TB.", VolumeSizeError(512));
    EXPECT_EQ(L"The coverting volume cannot more than 16TB.", VolumeSizeError(4096));
    // 16 TiB less one 64 KiB cluster on 4096-byte sectors: 268 million clusters.
    Fat32Geometry largest;
    ASSERT_EQ(Fat32LayoutFault::kNone, LayOutFat32(128, 128, (uint64_t{1} << 35) - 128, &largest, 4096));
    EXPECT_EQ(268402690u, largest.clusterCount);
    const SectorImage image = EncodeFat32BootSector(largest, 63, 255, 1);
    EXPECT_EQ(largest.totalSectors / 8, le32(image.data() + 32));
    EXPECT_EQ(largest.totalSectors, ReadFat32Geometry(image).totalSectors);

    const struct {
        const char* why;
        uint32_t s, t, bytesPerSector;
        const wchar_t* text;
    } kRefused[] = {
        {"8 KiB sectors", 16, 1000000, 8192,
         L"The volume uses sectors of 8192 bytes; only volumes with sectors of 512, 1024, 2048 or 4096 "
         L"bytes can be converted to FAT32."},
        {"256-byte sectors", 1, 1000000, 256,
         L"The volume uses sectors of 256 bytes; only volumes with sectors of 512, 1024, 2048 or 4096 "
         L"bytes can be converted to FAT32."},
        {"clusters smaller than the 4 KiB sectors", 4, 1000000, 4096,
         L"The volume's cluster size of 2.000 KB cannot be used by FAT32, which allows clusters "
         L"of 512 bytes to 64 KB."},
        {"128 KiB clusters", 256, 1000000, 512,
         L"The volume's cluster size of 128.0 KB cannot be used by FAT32, which allows clusters "
         L"of 512 bytes to 64 KB."},
        {"not a power of two", 3, 1000000, 512,
         L"The volume's cluster size of 1.500 KB cannot be used by FAT32, which allows clusters "
         L"of 512 bytes to 64 KB."},
        {"no cluster size", 0, 1000000, 512,
         L"The volume's cluster size of 0.000 B cannot be used by FAT32, which allows clusters of "
         L"512 bytes to 64 KB."},
        {"no room for a data cluster", 8, 31, 512, L"The volume is too small to convert to FAT32."},
        {"empty volume", 1, 0, 512, L"The volume is too small to convert to FAT32."},
    };
    for (const auto& c : kRefused)
        EXPECT_EQ(std::wstring(c.text), ErrorOf(c.s, c.t, c.bytesPerSector)) << c.why;
}

// On a volume of larger sectors every structure is made of whole ones: the
// rules above hold in them, the reserved area reaches past the backup boot
// sector (the volume's sector 6) and the boot sector counts in them, read
// back to the same layout.
TEST(Fat32GeometryTest, LayoutInLargerSectors) {
    for (uint32_t bytesPerSector = 1024; bytesPerSector <= 4096; bytesPerSector *= 2) {
        const uint32_t ratio = bytesPerSector / 512;
        for (uint32_t s = ratio; s <= 128; s *= 2) {
            for (uint64_t t = 140000; t <= 0xFFFFFFFFull; t = t * 5 + 4321) {
                SCOPED_TRACE(testing::Message() << bytesPerSector << "-byte sectors, s " << s << " t " << t);
                Fat32Geometry g;
                if (LayOutFat32(s, s, static_cast<uint32_t>(t), &g, bytesPerSector) != Fat32LayoutFault::kNone) {
                    EXPECT_GT((t - 16) / s, kMaxClusterCount);
                    continue;
                }
                EXPECT_EQ(bytesPerSector, g.bytesPerSector);
                EXPECT_EQ(0u, g.sectorsPerFat % ratio);
                EXPECT_EQ(0u, g.reservedSectors % ratio);
                EXPECT_EQ(0u, g.firstDataSector % s);
                EXPECT_GE(g.reservedSectors, std::max(16u, 8 * ratio));
                EXPECT_LT(g.firstDataSector - s, 2 * g.sectorsPerFat + std::max(16u, 8 * ratio));
                EXPECT_GE(uint64_t(g.sectorsPerFat) * 128, uint64_t(g.clusterCount) + 2);
                EXPECT_LT(t - g.totalSectors, s);
                EXPECT_LT(BackupBootSector512(g), g.reservedSectors);

                const SectorImage image = EncodeFat32BootSector(g, 63, 255, 1);
                EXPECT_EQ(bytesPerSector, le16(image.data() + 11));
                EXPECT_EQ(s / ratio, image[13]);
                EXPECT_EQ(g.reservedSectors / ratio, le16(image.data() + 14));
                EXPECT_EQ(g.totalSectors / ratio, le32(image.data() + 32));
                EXPECT_EQ(g.sectorsPerFat / ratio, le32(image.data() + 36));
                const Fat32Geometry back = ReadFat32Geometry(image);
                EXPECT_EQ(g.firstDataSector, back.firstDataSector);
                EXPECT_EQ(g.clusterCount, back.clusterCount);
                EXPECT_EQ(g.totalSectors, back.totalSectors);
                EXPECT_EQ(g.sectorsPerCluster, back.sectorsPerCluster);
                EXPECT_EQ(uint64_t{ratio}, FsInfoSector512(back));
                EXPECT_EQ(uint64_t{6} * ratio, BackupBootSector512(back));
            }
        }
    }
}

TEST(Fat32BootSectorTest, ImageFields) {
    SectorImage image = EncodeFat32BootSector(ComputeFat32Geometry(8, 1000000), 63, 255, 0x15F7348A);
    const uint8_t* b = image.data();
    EXPECT_EQ(0, std::memcmp(b, "\xEB\x58\x90MSDOS5.0", 11));
    EXPECT_EQ(512, le16(b + 11));
    EXPECT_EQ(8, b[13]);
    EXPECT_EQ(18, le16(b + 14));
    EXPECT_EQ(2, b[16]);
    EXPECT_EQ(0, le16(b + 17));
    EXPECT_EQ(0, le16(b + 19));
    EXPECT_EQ(0xF8, b[21]);
    EXPECT_EQ(0, le16(b + 22));
    EXPECT_EQ(63, le16(b + 24));
    EXPECT_EQ(255, le16(b + 26));
    EXPECT_EQ(0u, le32(b + 28));
    EXPECT_EQ(1000000u, le32(b + 32));
    EXPECT_EQ(975u, le32(b + 36));
    EXPECT_EQ(0, le16(b + 40));
    EXPECT_EQ(0, le16(b + 42));
    EXPECT_EQ(2u, le32(b + 44));
    EXPECT_EQ(1, le16(b + 48));
    EXPECT_EQ(6, le16(b + 50));
    for (int i = 52; i < 64; ++i)
        EXPECT_EQ(0, b[i]) << "reserved byte " << i;
    EXPECT_EQ(0x80, b[64]);
    EXPECT_EQ(0, b[65]);
    EXPECT_EQ(0x29, b[66]);
    EXPECT_EQ(0x15F7348Au, le32(b + 67));
    EXPECT_EQ(0, std::memcmp(b + 71, "NO NAME    FAT32   ", 19));
    for (int i = 90; i < 510; ++i)
        ASSERT_EQ(0, b[i]) << "boot code byte " << i;
    EXPECT_EQ(0x55, b[510]);
    EXPECT_EQ(0xAA, b[511]);

    Fat32Geometry back = ReadFat32Geometry(image);
    EXPECT_EQ(1968u, back.firstDataSector);
    EXPECT_EQ(124754u, back.clusterCount);
    EXPECT_EQ(975u, back.sectorsPerFat);
    EXPECT_EQ(18u, back.reservedSectors);
}

TEST(Fat32BootSectorTest, GeometryFieldsTakeLowSixteenBits) {
    SectorImage image = BuildFat32BootSector(8, 1000000, 0x1003F, 0x100FF, 512);
    EXPECT_EQ(0x3F, le16(image.data() + 24));
    EXPECT_EQ(0xFF, le16(image.data() + 26));
}

TEST(Fat32BootSectorTest, VolumeSerialFromLocalTime) {
    EXPECT_EQ(0x15F7348Au, MakeVolumeSerial({2009, 7, 15, 14, 30, 45, 123}));
    // Both halves wrap at 16 bits: (12 + 59) * 256 + 31 + 999 and 23 * 256 + 59 + 65535.
    EXPECT_EQ(0x173A4B06u, MakeVolumeSerial({65535, 12, 31, 23, 59, 59, 999}));
}

}  // namespace
