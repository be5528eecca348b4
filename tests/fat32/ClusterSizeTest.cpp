// The FAT32 cluster size chosen for an NTFS volume: NTFS's own when that
// gives FAT32 enough clusters, else the largest power-of-two part of it that
// does, with the data area on an NTFS cluster boundary; a refusal when not
// even 512-byte clusters are enough.
#include <gtest/gtest.h>

#include <cwchar>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/fat32/ClusterSize.h"

using namespace fat32;

namespace {

// The count of 512-byte clusters named by the refusal, or -1 when accepted.
int64_t RefusedCount(uint32_t ntfsSectors, uint32_t totalSectors) {
    try {
        ChooseFat32Layout(ntfsSectors, totalSectors);
    } catch (const SimpleException& e) {
        EXPECT_EQ(SimpleException::kUserMessage, e.code);
        const size_t at = e.message.find(L"it would have ");
        if (at != std::wstring::npos) {
            const uint32_t count = static_cast<uint32_t>(std::wcstoul(e.message.c_str() + at + 14, nullptr, 10));
            if (e.message == TooFewClustersError(count))
                return count;
        }
        ADD_FAILURE() << "another refusal: " << WideToAnsi(e.message);
    }
    return -1;
}

TEST(ClusterSizeTest, ChoosesTheLargestSizeWithEnoughClusters) {
    const struct {
        const char* why;
        uint32_t ntfsSectors, totalSectors;
        uint32_t fatSectors, firstDataSector, clusterCount;
    } kCases[] = {
        // 64 MiB with every NTFS cluster size: 512-byte FAT32 clusters, the
        // data area rounded up to the NTFS cluster after 2F + 16 = 2034.
        {"64 MiB, 512 B", 1, 131072, 1, 2034, 129038},
        {"64 MiB, 1 KiB (1 KiB clusters: 65020)", 2, 131072, 1, 2034, 129038},
        {"64 MiB, 2 KiB", 4, 131072, 1, 2036, 129036},
        {"64 MiB, 4 KiB", 8, 131072, 1, 2040, 129032},
        {"64 MiB, 8 KiB", 16, 131072, 1, 2048, 129024},
        {"64 MiB, 16 KiB", 32, 131072, 1, 2048, 129024},
        {"64 MiB, 32 KiB", 64, 131072, 1, 2048, 129024},
        {"64 MiB, 64 KiB", 128, 131072, 1, 2048, 129024},
        // Around 65525 clusters of NTFS's own size.
        {"4 KiB: exactly 65525 clusters of 4 KiB", 8, 525240, 8, 1040, 65525},
        {"4 KiB: one sector less gives 65524, so 2 KiB", 8, 525239, 4, 2064, 130793},
        {"64 KiB, 1 GiB: 16 KiB would give 65500, so 8 KiB", 128, 2097152, 16, 2176, 130936},
        {"64 KiB, 256 MiB: 4 KiB would give 65392, so 2 KiB", 128, 524288, 4, 2176, 130528},
        // The 512-byte floor, exactly met.
        {"512 B: exactly 65525 clusters", 1, 66565, 1, 1040, 65525},
        {"4 KiB: exactly 65525 clusters of 512 bytes", 8, 66565, 1, 1040, 65525},
        // Large volumes keep NTFS's size.
        {"20 GiB, 4 KiB", 8, 41943040, 8, 81784, 5232657},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const Fat32Layout layout = ChooseFat32Layout(c.ntfsSectors, c.totalSectors);
        EXPECT_EQ(c.fatSectors, layout.geometry.sectorsPerCluster);
        EXPECT_EQ(c.ntfsSectors / c.fatSectors, layout.clustersPerNtfsCluster);
        EXPECT_EQ(c.firstDataSector, layout.geometry.firstDataSector);
        EXPECT_EQ(c.clusterCount, layout.geometry.clusterCount);
    }
}

TEST(ClusterSizeTest, RefusesOnlyWhenNotEven512ByteClustersAreEnough) {
    const struct {
        const char* why;
        uint32_t ntfsSectors, totalSectors;
        int64_t count;  // of 512-byte clusters in the refusal
    } kCases[] = {
        {"512 B: one sector short of 65525 clusters", 1, 66564, 65524},
        {"4 KiB: one sector short", 8, 66564, 65524},
        {"30 MiB, 4 KiB", 8, 61440, 60472},
        {"8 MiB, 4 KiB", 8, 16384, 16112},
        {"30 MiB, 64 KiB", 128, 61440, 60416},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.count, RefusedCount(c.ntfsSectors, c.totalSectors)) << c.why;
    EXPECT_EQ(std::wstring(L"The volume is too small to convert to FAT32: even with clusters of 512 bytes, the "
                           L"smallest there are, it would have 60472 clusters, and FAT32 needs at least 65525 "
                           L"(with fewer, every system reads the volume as FAT16).\nPlease convert a larger "
                           L"volume."),
              TooFewClustersError(60472));
}

// NTFS clusters above FAT32's largest are served by several FAT32 clusters of
// at most 64 KiB, and a volume of larger sectors gets clusters of at least
// one of them, laid out in them.
TEST(ClusterSizeTest, LargeNtfsClustersAndLargeSectors) {
    const struct {
        const char* why;
        uint32_t ntfsSectors, totalSectors, bytesPerSector;
        uint32_t fatSectors;  // of 512 bytes; 0: refused
    } kCases[] = {
        {"128 KiB, 1100 MiB: 16 KiB (32 KiB would give 35,200)", 256, 2252800, 512, 32},
        {"2 MiB, 4160 MiB: FAT32's largest, 64 KiB", 4096, 8519680, 512, 128},
        {"2 MiB, 4160 MiB, 4096-byte sectors", 4096, 8519680, 4096, 128},
        {"2 MiB, 1 GiB, 4096-byte sectors: 16 KiB gives 65408, so 8 KiB", 4096, 2097152, 4096, 16},
        {"4 KiB, 4096-byte sectors, 300 MiB", 8, 614400, 4096, 8},
        {"4 KiB, 4096-byte sectors, 200 MiB: 51,200 clusters, none smaller", 8, 409600, 4096, 0},
        {"64 KiB, 4096-byte sectors, 256 MiB: 4 KiB gives fewer than 65525", 128, 524288, 4096, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        Fat32Layout layout;
        try {
            layout = ChooseFat32Layout(c.ntfsSectors, c.totalSectors, c.bytesPerSector);
        } catch (const SimpleException& e) {
            EXPECT_EQ(0u, c.fatSectors) << WideToAnsi(e.message);
            EXPECT_NE(std::wstring::npos, e.message.find(L"even with clusters of 4096 bytes, the smallest its "
                                                         L"4096-byte sectors allow"))
                << WideToAnsi(e.message);
            continue;
        }
        ASSERT_NE(0u, c.fatSectors) << "accepted";
        EXPECT_EQ(c.fatSectors, layout.geometry.sectorsPerCluster);
        EXPECT_EQ(c.ntfsSectors / c.fatSectors, layout.clustersPerNtfsCluster);
        EXPECT_EQ(c.bytesPerSector, layout.geometry.bytesPerSector);
        EXPECT_EQ(0u, layout.geometry.firstDataSector % c.ntfsSectors);
        EXPECT_GE(layout.geometry.clusterCount, kMinFat32Clusters);
        if (c.fatSectors < 128) {
            Fat32Geometry larger;
            EXPECT_TRUE(LayOutFat32(c.fatSectors * 2, c.ntfsSectors, c.totalSectors, &larger, c.bytesPerSector) !=
                            Fat32LayoutFault::kNone ||
                        larger.clusterCount < kMinFat32Clusters)
                << "the next larger size had too few";
        }
    }
}

// Over a spread of sizes: the choice is FAT32, its data area starts on an
// NTFS cluster boundary, its FAT covers it, and the next larger size would
// have had too few clusters.
TEST(ClusterSizeTest, LayoutRulesHoldForEveryNtfsClusterSize) {
    for (uint32_t ntfs = 1; ntfs <= kMaxSectorsPerCluster; ntfs *= 2) {
        for (uint64_t t = 60000; t <= 12000000; t = t * 5 / 4 + 777) {
            SCOPED_TRACE(testing::Message() << "NTFS sectors " << ntfs << ", volume " << t);
            if (RefusedCount(ntfs, static_cast<uint32_t>(t)) >= 0) {
                Fat32Geometry smallest;
                ASSERT_EQ(Fat32LayoutFault::kNone, LayOutFat32(1, ntfs, static_cast<uint32_t>(t), &smallest));
                EXPECT_LT(smallest.clusterCount, kMinFat32Clusters);
                continue;
            }
            const Fat32Layout layout = ChooseFat32Layout(ntfs, static_cast<uint32_t>(t));
            const Fat32Geometry& g = layout.geometry;
            EXPECT_EQ(ntfs, g.sectorsPerCluster * layout.clustersPerNtfsCluster);
            EXPECT_GE(g.clusterCount, kMinFat32Clusters);
            EXPECT_EQ(0u, g.firstDataSector % ntfs);
            EXPECT_EQ(g.firstDataSector, g.reservedSectors + 2 * g.sectorsPerFat);
            EXPECT_GE(g.reservedSectors, 16u);
            EXPECT_LT(g.firstDataSector - ntfs, 2 * g.sectorsPerFat + 16) << "D not the least";
            EXPECT_GE(uint64_t(g.sectorsPerFat) * 128, uint64_t(g.clusterCount) + 2);
            EXPECT_LT(t - g.totalSectors, g.sectorsPerCluster);
            if (layout.clustersPerNtfsCluster > 1) {
                Fat32Geometry larger;
                ASSERT_EQ(Fat32LayoutFault::kNone,
                          LayOutFat32(g.sectorsPerCluster * 2, ntfs, static_cast<uint32_t>(t), &larger));
                EXPECT_LT(larger.clusterCount, kMinFat32Clusters);
            }
        }
    }
}

}  // namespace
