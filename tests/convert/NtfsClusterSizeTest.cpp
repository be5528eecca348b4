// The NTFS cluster size a FAT32 volume converts to: FAT32's own when its data
// area starts on that grid, else the largest power of two that divides the
// data area's first sector, so that every FAT32 cluster is whole NTFS
// clusters and no file data moves.
#include <gtest/gtest.h>

#include "common/TextConv.h"
#include "engine/convert/fat32_to_ntfs/NtfsClusterSize.h"

TEST(NtfsClusterSizeTest, KeepsFatSizeOnlyWhenTheDataAreaIsOnItsGrid) {
    const struct {
        const char* why;
        uint32_t fatSectors;
        uint64_t firstDataSector;
        uint32_t ntfsSectors;
    } kCases[] = {
        {"mkfs.fat's default: 32 reserved, two 1-MiB-aligned FATs", 8, 32768, 8},
        {"64 KiB clusters, data on a 64 KiB boundary", 128, 4096, 128},
        {"one-sector clusters align anywhere", 1, 4097, 1},
        {"32 reserved + 2 x 1013 FAT sectors: even, not a multiple of 4", 8, 2058, 2},
        {"odd first sector: 512-byte NTFS clusters", 64, 2049, 1},
        {"data 16 KiB aligned under 32 KiB clusters", 64, 32 + 2 * 4000, 32},
        {"4096-byte sectors, 4 KiB clusters", 1, 1030, 1},
        {"4096-byte sectors, 64 KiB clusters, 8 KiB aligned", 16, 1030, 2},
    };
    for (const auto& c : kCases) {
        const NtfsClusterChoice choice = ChooseNtfsClusterSize(c.fatSectors, c.firstDataSector);
        EXPECT_EQ(c.ntfsSectors, choice.sectorsPerCluster) << c.why;
        EXPECT_EQ(c.ntfsSectors == c.fatSectors, choice.keepsFatSize) << c.why;
        EXPECT_EQ(0u, c.firstDataSector % choice.sectorsPerCluster) << c.why;
        EXPECT_EQ(0u, c.fatSectors % choice.sectorsPerCluster) << c.why;
    }
}

TEST(NtfsClusterSizeTest, TheDryRunNamesBothSizesInBytes) {
    const NtfsClusterChoice choice = ChooseNtfsClusterSize(64, 2058);
    ASSERT_FALSE(choice.keepsFatSize);
    const std::string note = WideToAnsi(SmallerClusterNote(choice, 64, 2058, 512));
    EXPECT_NE(std::string::npos, note.find("sector 2058")) << note;
    EXPECT_NE(std::string::npos, note.find("32768-byte clusters")) << note;
    EXPECT_NE(std::string::npos, note.find("clusters of 1024 bytes")) << note;
}
