// Which writes a conversion makes from its journal: clusters in runs of
// consecutive ones, each run holding exactly its clusters' contents.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/fat32/BootSector.h"
#include "engine/write/FinalWrites.h"
#include "engine/write/WriteJournal.h"

using namespace fat32;

namespace {

// One-sector clusters, 5000 of them: a run of kMaxRunBytes is 2048 clusters.
SectorImage SmallClusterBoot() {
    Fat32Geometry g;
    g.sectorsPerCluster = 1;
    g.reservedSectors = 16;
    g.sectorsPerFat = 40;
    g.firstDataSector = g.reservedSectors + 2 * g.sectorsPerFat;
    g.clusterCount = 5000;
    g.totalSectors = g.firstDataSector + g.clusterCount;
    return EncodeFat32BootSector(g, 63, 255, 0x12345678);
}

std::vector<uint8_t> ClusterOf(uint32_t cluster) {
    std::vector<uint8_t> bytes(kSectorSize, 0);
    bytes[0] = static_cast<uint8_t>(cluster);
    bytes[1] = static_cast<uint8_t>(cluster >> 8);
    bytes[2] = 0xA5;
    return bytes;
}

struct ExpectedRun {
    uint32_t firstCluster;
    uint32_t clusters;
};

// Gaps end a run, so does the run length cap, and a cluster recorded twice
// is written once with its last contents.
TEST(FinalWritesTest, ClustersGoInCappedRunsOfConsecutiveOnes) {
    NFat fat(SmallClusterBoot(), nullptr);
    CWriteJournal journal;
    std::vector<uint32_t> recorded = {4000, 7, 5, 6, 9};
    for (uint32_t c = 100; c < 2200; ++c)
        recorded.push_back(c);
    for (uint32_t cluster : recorded)
        journal.Record(cluster, std::vector<uint8_t>(kSectorSize, 0xFF).data(), kSectorSize);
    for (uint32_t cluster : recorded)
        journal.Record(cluster, ClusterOf(cluster).data(), kSectorSize);

    const FinalWrites writes(fat, journal);
    const std::vector<ExpectedRun> expected = {{5, 3}, {9, 1}, {100, 2048}, {2148, 52}, {4000, 1}};
    std::vector<FinalWrites::Write> clusterWrites;
    for (const FinalWrites::Write& write : writes.Writes())
        if (write.kind == FinalWrites::kUsedCluster || write.kind == FinalWrites::kFreeCluster)
            clusterWrites.push_back(write);
    ASSERT_EQ(expected.size(), clusterWrites.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const FinalWrites::Write& write = clusterWrites[i];
        SCOPED_TRACE(expected[i].firstCluster);
        EXPECT_EQ(fat.firstDataSector + expected[i].firstCluster - 2, write.run.sector);
        ASSERT_EQ(expected[i].clusters, write.run.count);
        const CWriteJournal::Run& held = journal.Runs()[write.journalRun];
        EXPECT_LE(held.cluster, expected[i].firstCluster);
        EXPECT_LT(expected[i].firstCluster - held.cluster, held.count) << "the run that holds the write's first cluster";
        std::vector<uint8_t> contents(size_t{write.run.count} * kSectorSize, 0xEE);
        writes.Contents(write, contents.data());
        for (uint32_t k = 0; k < expected[i].clusters; ++k) {
            const std::vector<uint8_t> one(contents.begin() + k * kSectorSize,
                                           contents.begin() + (k + 1) * kSectorSize);
            ASSERT_EQ(ClusterOf(expected[i].firstCluster + k), one) << "cluster " << expected[i].firstCluster + k;
        }
    }
}

}  // namespace
