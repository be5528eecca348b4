// The cluster table, the space plan and the data moves on small in-memory
// volumes: numbering, chaining, allocation, relocation, the two FAT copies,
// the boot sector writes, and the refusals of the planning.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/Utf.h"
#include "engine/convert/ProgressInforAssist.h"
#include "engine/convert/ntfs_to_fat32/BuildFat32.h"
#include "engine/convert/ntfs_to_fat32/ClusterPlan.h"
#include "engine/convert/ntfs_to_fat32/DirClusters.h"
#include "engine/convert/ntfs_to_fat32/ExpandedData.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/convert/ntfs_to_fat32/Relocation.h"
#include "engine/fat32/BootSector.h"
#include "engine/ntfs/AttrBase.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/VolumeTree.h"
#include "engine/write/FinalWrites.h"
#include "engine/write/WriteJournal.h"
#include "tests/ntfs/LogCapture.h"
#include "tests/ntfs/NtfsImage.h"

using namespace fat32;

namespace {

const uint32_t kEnd = kEndOfChain;

// A volume in memory that can be written; chosen sectors fail.
class RamDevice : public CVolumeDevice {
public:
    explicit RamDevice(uint64_t sectors) : image(sectors * kSectorSize, 0) { handle = 1; }
    ~RamDevice() override { handle = kNullVolumeHandle; }
    bool ReadSectors(void* buffer, uint64_t first, uint64_t count) override {
        if (Fails(failing, first, count) || (!writes.empty() && Fails(failingOnceWritten, first, count)) ||
            (first + count) * kSectorSize > image.size())
            return false;
        std::memcpy(buffer, &image[first * kSectorSize], count * kSectorSize);
        return true;
    }
    bool WriteSectors(const void* buffer, uint64_t first, uint64_t count) override {
        writes.push_back({first, count});
        if (Fails(failing, first, count) || (first + count) * kSectorSize > image.size())
            return false;
        std::memcpy(&image[first * kSectorSize], buffer, count * kSectorSize);
        return true;
    }
    int64_t QuerySectorCount() override { return static_cast<int64_t>(image.size() / kSectorSize); }
    bool Flush() override { return true; }
    bool KnownZeros(uint64_t, uint64_t) override { return false; }
    uint8_t* Sector(uint64_t sector) { return &image[sector * kSectorSize]; }

    std::vector<uint8_t> image;
    std::set<uint64_t> failing;
    // Sectors that read only until the first write.
    std::set<uint64_t> failingOnceWritten;
    std::vector<std::pair<uint64_t, uint64_t>> writes;

private:
    static bool Fails(const std::set<uint64_t>& sectors, uint64_t first, uint64_t count) {
        for (uint64_t s = first; s < first + count; ++s)
            if (sectors.count(s))
                return true;
        return false;
    }
};

SectorImage Boot(uint32_t sectorsPerCluster, uint32_t reserved, uint32_t sectorsPerFat, uint32_t clusters) {
    Fat32Geometry g;
    g.sectorsPerCluster = sectorsPerCluster;
    g.reservedSectors = reserved;
    g.sectorsPerFat = sectorsPerFat;
    g.firstDataSector = reserved + 2 * sectorsPerFat;
    g.clusterCount = clusters;
    g.totalSectors = g.firstDataSector + clusters * sectorsPerCluster;
    return EncodeFat32BootSector(g, 63, 255, 0x12345678);
}

// One-sector clusters with D / S = 1000 and 5000 clusters.
SectorImage Boot1000() { return Boot(1, 16, 492, 5000); }

// Runs in storage the test owns, as the tree would hold them.
struct RunStore {
    std::vector<tagDataRun_Entry> entries;
    RunArray array;
};

RunArray& Runs(std::initializer_list<std::pair<int64_t, uint64_t>> runs, RunStore* store) {
    store->entries.clear();
    uint64_t vcn = 0;
    for (const auto& run : runs) {
        store->entries.push_back(tagDataRun_Entry{run.first, run.second, vcn, vcn + run.second - 1});
        vcn += run.second;
    }
    store->array = RunArray{store->entries.data(), static_cast<uint32_t>(store->entries.size())};
    return store->array;
}

std::vector<uint32_t> Chain(const NFat& fat, uint32_t first) {
    std::vector<uint32_t> chain;
    for (uint32_t c = first; c != kEnd && chain.size() < 100; c = fat.fat[c])
        chain.push_back(c);
    return chain;
}

std::string Message(const SimpleException& e) { return WideToAnsi(e.message); }

TEST(NFatTest, NumbersNtfsClustersBehindTheSystemArea) {
    NFat fat(Boot1000(), nullptr);
    EXPECT_EQ(1000u, fat.firstDataSector);
    EXPECT_EQ(5000u, fat.clusterCount);
    EXPECT_EQ(kFatEntry0, fat.fat[0]);
    EXPECT_EQ(kFatEntry1, fat.fat[1]);
    EXPECT_EQ(3, fat.FatNumber(1001));
    EXPECT_EQ(2, fat.FatNumber(1000));
    EXPECT_EQ(-998, fat.FatNumber(0));
    EXPECT_EQ(1001, fat.NtfsCluster(3));
    EXPECT_EQ(5000u, fat.CountFreeClusters());
}

// 512-byte FAT32 clusters, eight to an NTFS cluster of 4 KiB: D = 1000 is
// NTFS cluster 125, which holds FAT32 clusters 2 to 9.
TEST(NFatTest, NumbersSmallerClustersInsideNtfsClusters) {
    NFat fat(Boot1000(), nullptr, 8);
    EXPECT_EQ(2, fat.FatNumber(125 * 8));
    EXPECT_EQ(10, fat.FatNumber(126 * 8));
    const struct {
        int64_t fatNumber, ntfsCluster;
    } kHolders[] = {{2, 125}, {9, 125}, {10, 126}, {1, 124}, {-6, 124}, {-7, 123}, {-998, 0}, {5001, 749}};
    for (const auto& c : kHolders)
        EXPECT_EQ(c.ntfsCluster, fat.NtfsCluster(c.fatNumber)) << "FAT32 cluster " << c.fatNumber;

    RunStore runs;
    ASSERT_TRUE(fat.map.RunsToSlots(Runs({{126, 2}, {kSparseLcn, 1}, {130, 1}}, &runs)));
    std::vector<std::vector<int64_t>> slots;
    for (const tagDataRun_Entry& run : runs.array)
        slots.push_back({run.runLcn, int64_t(run.runLength), int64_t(run.vcnFirst), int64_t(run.vcnLast)});
    EXPECT_EQ((std::vector<std::vector<int64_t>>{{1008, 16, 0, 15}, {kSparseLcn, 8, 16, 23}, {1040, 8, 24, 31}}),
              slots);

    EXPECT_FALSE(fat.map.RunsToSlots(Runs({{126, 2}, {INT64_MAX / 4, 1}}, &runs)))
        << "an LCN that does not fit once scaled";
    EXPECT_EQ(126, runs.entries[0].runLcn) << "left as it was";
}

TEST(NFatTest, RefusesARatioTheLayoutCannotHave) {
    const struct {
        const char* why;
        uint32_t ratio;
    } kCases[] = {
        {"not a power of two", 3},
        {"no ratio", 0},
        {"D = 1000 is not on a 16-sector NTFS cluster", 16},
        {"NTFS clusters of 256 sectors", 256},
    };
    for (const auto& c : kCases) {
        try {
            NFat fat(Boot1000(), nullptr, c.ratio);
            ADD_FAILURE() << c.why;
        } catch (const SimpleException& e) {
            EXPECT_EQ("The FAT32 layout of the volume is not valid.", Message(e)) << c.why;
        }
    }
}

TEST(NFatTest, MapDataRunsChainsInPlaceRunsAndCountsTheRest) {
    const struct {
        const char* why;
        std::initializer_list<std::pair<int64_t, uint64_t>> runs;
        uint32_t toMove;
        std::vector<uint32_t> chain;  // from the first in-place cluster
    } kCases[] = {
        {"in place", {{1001, 3}}, 0, {3, 4, 5}},
        {"at cluster 2", {{1000, 1}}, 1, {}},
        {"from the FAT area into the data area", {{998, 5}}, 3, {3, 4}},
        {"two fragments", {{1008, 3}, {1018, 2}}, 0, {10, 11, 12, 20, 21}},
        {"in place, then in the system area", {{1008, 3}, {999, 1}}, 1, {10, 11, 12}},
        {"in the reserved sectors", {{5, 2}}, 2, {}},
        {"a hole at the start", {{-1, 4}, {1008, 2}}, 4, {10, 11}},
        {"a hole at the end", {{1008, 2}, {-1, 3}}, 3, {10, 11}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        NFat fat(Boot1000(), nullptr);
        RunStore runs;
        uint32_t toMove = 99;
        ASSERT_TRUE(MapDataRuns(fat, Runs(c.runs, &runs), &toMove));
        EXPECT_EQ(c.toMove, toMove);
        EXPECT_EQ(0u, fat.fat[2]) << "cluster 2 stays for the root";
        if (!c.chain.empty()) {
            EXPECT_EQ(c.chain, Chain(fat, c.chain.front()));
        }
        EXPECT_EQ(5000u - c.chain.size(), fat.CountFreeClusters());
    }
}

// The clusters that fill a hole are allocated later; the runs around it end
// their chains until the file is rebuilt with them.
TEST(NFatTest, HoleLeavesTheRunsAroundItUnlinked) {
    NFat fat(Boot1000(), nullptr);
    RunStore runs;
    uint32_t toMove = 0;
    ASSERT_TRUE(MapDataRuns(fat, Runs({{1008, 2}, {-1, 3}, {1018, 1}}, &runs), &toMove));
    EXPECT_EQ(3u, toMove);
    EXPECT_EQ((std::vector<uint32_t>{10, 11}), Chain(fat, 10));
    EXPECT_EQ((std::vector<uint32_t>{20}), Chain(fat, 20));
}

TEST(NFatTest, MapDataRunsRejectsRunsOutsideTheVolumeOrShared) {
    NFat fat(Boot1000(), nullptr);
    RunStore runs;
    uint32_t toMove = 0;
    EXPECT_FALSE(MapDataRuns(fat, Runs({{1000 + 4999, 2}}, &runs), &toMove)) << "past cluster C + 1";
    EXPECT_TRUE(MapDataRuns(fat, Runs({{1000 + 4999, 1}}, &runs), &toMove)) << "the last cluster";
    EXPECT_TRUE(MapDataRuns(fat, Runs({{-1, 1}}, &runs), &toMove)) << "a hole: counted, nothing marked";
    EXPECT_EQ(1u, toMove);
    EXPECT_TRUE(MapDataRuns(fat, Runs({{1100, 10}}, &runs), &toMove));
    EXPECT_FALSE(MapDataRuns(fat, Runs({{1105, 2}}, &runs), &toMove)) << "cross-linked";
    // LCN + length overflows 64 bits: still outside, and nothing is marked.
    const uint64_t free = fat.CountFreeClusters();
    EXPECT_FALSE(MapDataRuns(fat, Runs({{INT64_MAX - 1, 4000}}, &runs), &toMove)) << "LCN near 2^63";
    EXPECT_EQ(free, fat.CountFreeClusters());
}

TEST(NFatTest, RunInsideVolumeNeedsNoSumThatCanOverflow) {
    const uint64_t kLast = 999;
    const struct {
        const char* why;
        int64_t lcn;
        uint64_t length;
        bool inside;
    } kCases[] = {
        {"the whole volume", 0, kLast + 1, true},
        {"the last cluster", int64_t{kLast}, 1, true},
        {"one past the last cluster", int64_t{kLast}, 2, false},
        {"starts past the end", int64_t{kLast} + 1, 1, false},
        {"longer than the volume", 0, kLast + 2, false},
        {"no clusters", 5, 0, false},
        {"sparse", -1, 1, false},
        {"LCN near 2^63", INT64_MAX - 1, 4000, false},
        {"length near 2^64", 5, UINT64_MAX, false},
        {"length 2^63 from LCN 2^63 - 1 wraps to 0", INT64_MAX, uint64_t{1} << 63, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.inside, RunInsideVolume(c.lcn, c.length, kLast)) << c.why;
}

TEST(NFatTest, AllocatesLowestFreeClustersAndFailsWhenNoneIsLeft) {
    NFat fat(Boot1000(), nullptr);
    for (uint32_t c = 2; c <= fat.lastCluster(); ++c)
        if (c != 7 && c != 9 && c != 12)
            fat.fat[c] = kEnd;
    EXPECT_EQ(0u, fat.AllocClusters(0));
    uint32_t last = 0;
    EXPECT_EQ(7u, fat.AllocClusters(3, &last));
    EXPECT_EQ(12u, last);
    EXPECT_EQ((std::vector<uint32_t>{7, 9, 12}), Chain(fat, 7));
    EXPECT_EQ(12, fat.nextFree);
    try {
        fat.AllocClusters(1);
        FAIL() << "no cluster was free";
    } catch (const SimpleException& e) {
        EXPECT_EQ("cann't find free cluster.", Message(e));
    }

    fat.fat[fat.lastCluster()] = 0;
    fat.nextFree = 2;
    EXPECT_EQ(fat.lastCluster(), fat.AllocClusters(1)) << "C + 1 is a data cluster";
}

TEST(NFatTest, WritesOnlyInsideTheDataArea) {
    RamDevice device(6000);
    NFat fat(Boot1000(), &device);
    std::vector<uint8_t> cluster(512, 0xAB);
    EXPECT_TRUE(fat.WriteCluster(2, cluster.data()));
    EXPECT_EQ(0xAB, device.Sector(1000)[0]);
    EXPECT_TRUE(fat.WriteCluster(fat.lastCluster(), cluster.data()));
    EXPECT_EQ(0xAB, device.Sector(1000 + 4999)[0]);
    for (uint32_t outside : {0u, 1u, fat.lastCluster() + 1, kEnd}) {
        SCOPED_TRACE(outside);
        device.writes.clear();
        EXPECT_THROW(fat.WriteCluster(outside, cluster.data()), SimpleException);
        EXPECT_TRUE(device.writes.empty());
    }
    device.failing.insert(1003);
    LogCapture log;
    EXPECT_FALSE(fat.WriteCluster(5, cluster.data()));
    EXPECT_EQ(1u, fat.failedClusters);
    EXPECT_EQ(1u, log.Count("WriteSector err, s:1003, n1"));
}

// Past 1 TiB sector numbers no longer fit 32 bits: the log names them whole.
TEST(NFatTest, FailedWritesPastOneTebibyteLogTheWholeSectorNumber) {
    class FailingDevice : public CVolumeDevice {
    public:
        FailingDevice() { handle = 1; }
        ~FailingDevice() override { handle = kNullVolumeHandle; }
        bool WriteSectors(const void*, uint64_t, uint64_t) override { return false; }
    } device;
    // 64 KiB clusters, D = 262528, almost 16.8 million clusters.
    NFat fat(Boot(128, 128, 131200, 16790000), &device);
    const uint32_t cluster = 16789000;
    const uint64_t sector = 262528 + uint64_t{cluster - 2} * 128;
    ASSERT_GT(sector, uint64_t{INT32_MAX});
    std::vector<uint8_t> data(65536, 1);
    LogCapture log;
    EXPECT_FALSE(fat.WriteCluster(cluster, data.data()));
    EXPECT_EQ(1u, log.Count("WriteSector err, s:" + std::to_string(sector) + ", n128"));
}

// A run of clusters goes in one write; a run that reaches outside the data
// area writes nothing, and a failed run counts and names every cluster.
TEST(NFatTest, WritesARunOfClustersAtOnce) {
    RamDevice device(6000);
    NFat fat(Boot1000(), &device);
    std::vector<uint8_t> clusters(3 * 512);
    for (size_t i = 0; i < clusters.size(); ++i)
        clusters[i] = static_cast<uint8_t>(i / 512 + 1);
    EXPECT_TRUE(fat.WriteClusters(7, 3, clusters.data()));
    const std::vector<std::pair<uint64_t, uint64_t>> oneWrite = {{1005, 3}};
    EXPECT_EQ(oneWrite, device.writes);
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(i + 1, device.Sector(1005 + i)[511]);
    for (uint32_t first : {0u, fat.lastCluster() - 1}) {
        SCOPED_TRACE(first);
        device.writes.clear();
        EXPECT_THROW(fat.WriteClusters(first, 3, clusters.data()), SimpleException);
        EXPECT_TRUE(device.writes.empty());
    }
    device.failing.insert(1011);
    LogCapture log;
    EXPECT_FALSE(fat.WriteClusters(12, 3, clusters.data()));
    EXPECT_EQ(3u, fat.failedClusters);
    for (const char* line : {"WriteSector err, s:1010, n1", "WriteSector err, s:1011, n1", "WriteSector err, s:1012, n1"})
        EXPECT_EQ(1u, log.Count(line)) << line;
}

// Both FAT copies go in chunks of at most kFatChunkSectors; past the first
// write of a copy every write starts on a 4 KiB boundary (8 sectors),
// wherever the copy starts; each holds the table's entries. FSInfo, the
// backup boot sector and the boot sector follow, the boot sector last.
TEST(FinalWritesTest, FatCopiesInAlignedChunksThenFsInfoBackupAndBootSector) {
    const uint32_t chunk = NFat::kFatChunkSectors;
    const uint32_t perFat = 2 * chunk + 44;
    struct Case {
        uint32_t reserved;
        std::vector<std::pair<uint64_t, uint64_t>> writes;
    };
    const uint64_t second16 = 16 + perFat, second22 = 22 + perFat;
    const Case cases[] = {
        {16, {{16, chunk}, {16 + chunk, chunk}, {16 + 2 * chunk, 44},
              {second16, chunk - 4}, {second16 + chunk - 4, chunk}, {second16 + 2 * chunk - 4, 48}}},
        {22, {{22, chunk - 6}, {16 + chunk, chunk}, {16 + 2 * chunk, 50},
              {second22, chunk - 2}, {second22 + chunk - 2, chunk}, {second22 + 2 * chunk - 2, 46}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserved);
        NFat fat(Boot(1, c.reserved, perFat, 100), nullptr);
        for (uint32_t entry = 2; entry < fat.fat.size(); ++entry)
            fat.fat[entry] = entry * 2654435761u;
        const CWriteJournal journal;
        const FinalWrites writes(fat, journal);
        std::vector<std::pair<uint64_t, uint64_t>> fatWrites;
        std::vector<uint8_t> buffer(size_t{chunk} * kSectorSize);
        bool same = true;
        for (const FinalWrites::Write& write : writes.Writes()) {
            if (write.kind != FinalWrites::kFatSectors)
                continue;
            fatWrites.push_back({write.run.sector, write.run.count});
            writes.Contents(write, buffer.data());
            const uint64_t firstEntry = (write.run.sector - c.reserved) % perFat * kFatEntriesPerSector;
            for (uint32_t i = 0; i < write.run.count * kFatEntriesPerSector && same; ++i)
                same = le32(&buffer[size_t{i} * 4]) == fat.fat[firstEntry + i];
        }
        EXPECT_EQ(c.writes, fatWrites);
        EXPECT_TRUE(same) << "a FAT write holds other entries than the table";
        const std::vector<FinalWrites::Write>& all = writes.Writes();
        ASSERT_GE(all.size(), 3u);
        const FinalWrites::Kind last[] = {FinalWrites::kFsInfo, FinalWrites::kBackupBoot, FinalWrites::kBootSector};
        const uint64_t sectors[] = {1, 6, 0};
        for (size_t i = 0; i < 3; ++i) {
            const FinalWrites::Write& write = all[all.size() - 3 + i];
            EXPECT_EQ(last[i], write.kind);
            EXPECT_EQ(sectors[i], write.run.sector);
            EXPECT_EQ(1u, write.run.count);
            writes.Contents(write, buffer.data());
            const SectorImage expected = i == 0 ? BuildFat32FsInfoSector() : fat.bootSector;
            EXPECT_EQ(0, std::memcmp(buffer.data(), expected.data(), kSectorSize)) << "sector " << sectors[i];
        }
    }
}

// A file's non-resident data of dataSize bytes, with runs set by the test.
struct NonResidentData {
    explicit NonResidentData(uint64_t dataSize) {
        data.kind = FileData::kNonResident;
        data.size = dataSize;
        data.validLength = dataSize;
    }
    void SetRuns(std::initializer_list<std::pair<int64_t, uint64_t>> list) { data.runs = Runs(list, &runs); }
    FileData data;
    RunStore runs;
};

void FillNtfsCluster(RamDevice& device, uint64_t lcn) {
    std::memset(device.Sector(lcn), static_cast<int>(lcn % 251 + 1), 512);
}

TEST(RelocationTest, MovesClustersOutOfTheSystemAreaAndKeepsTheTail) {
    const struct {
        const char* why;
        std::initializer_list<std::pair<int64_t, uint64_t>> runs;
        std::vector<uint32_t> chain;
        std::vector<int64_t> sources;  // NTFS cluster of each chain cluster
    } kCases[] = {
        {"whole run in the reserved sectors", {{5, 2}}, {3000, 3001}, {5, 6}},
        {"head in the FAT area and cluster 2", {{998, 5}}, {3000, 3001, 3002, 3, 4}, {998, 999, 1000, 1001, 1002}},
        {"in place, then in the FAT area", {{1008, 3}, {999, 1}}, {10, 11, 12, 3000}, {1008, 1009, 1010, 999}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        RamDevice device(6000);
        for (int64_t lcn : c.sources)
            FillNtfsCluster(device, static_cast<uint64_t>(lcn));
        NFat fat(Boot1000(), &device);
        NonResidentData attribute(c.chain.size() * 512);
        attribute.SetRuns(c.runs);
        RelocationSet set;
        uint32_t toMove = 0;
        ASSERT_TRUE(MapDataRuns(fat, attribute.data.runs, &toMove));
        for (uint32_t k = 3; k < 3000; ++k)
            if (fat.fat[k] == 0)
                fat.fat[k] = kEnd;  // other files' clusters
        set.moved.push_back(&attribute.data);
        fat.fat[2] = kEnd;  // the root's cluster is reserved meanwhile
        RelocateFiles(fat, set);

        ASSERT_EQ(1u, attribute.data.runs.count);
        const tagDataRun_Entry& chainRun = attribute.data.runs.entries[0];
        EXPECT_TRUE(IsChainRun(chainRun));
        EXPECT_EQ(c.chain.front(), fat.FatNumber(chainRun.runLcn));
        EXPECT_EQ(c.chain, Chain(fat, c.chain.front()));
        for (size_t i = 0; i < c.chain.size(); ++i)
            EXPECT_EQ(c.sources[i] % 251 + 1, device.Sector(1000 + c.chain[i] - 2)[0]) << "cluster " << i;
        EXPECT_EQ(0u, fat.failedClusters);
    }
}

TEST(RelocationTest, HolesGetNewZeroedClustersInTheirPlaceInTheChain) {
    RamDevice device(6000);
    for (int64_t lcn : {1008, 1009, 1018})
        FillNtfsCluster(device, static_cast<uint64_t>(lcn));
    for (uint32_t n = 3000; n < 3003; ++n)
        std::memset(device.Sector(1000 + n - 2), 0x55, 512);  // stale bytes where the hole goes
    NFat fat(Boot1000(), &device);
    NonResidentData attribute(6 * 512);
    attribute.SetRuns({{1008, 2}, {-1, 3}, {1018, 1}});
    uint32_t toMove = 0;
    ASSERT_TRUE(MapDataRuns(fat, attribute.data.runs, &toMove));
    for (uint32_t k = 3; k < 3000; ++k)
        if (fat.fat[k] == 0)
            fat.fat[k] = kEnd;
    fat.fat[2] = kEnd;  // the root's
    RelocationSet set;
    set.moved.push_back(&attribute.data);
    RelocateFiles(fat, set);
    EXPECT_EQ((std::vector<uint32_t>{10, 11, 3000, 3001, 3002, 20}), Chain(fat, 10));
    for (uint32_t n = 3000; n < 3003; ++n)
        EXPECT_EQ(std::vector<uint8_t>(512, 0),
                  std::vector<uint8_t>(device.Sector(1000 + n - 2), device.Sector(1000 + n - 2) + 512))
            << n;
    EXPECT_EQ(1018 % 251 + 1, device.Sector(1000 + 20 - 2)[0]) << "the run after the hole stays";
}

TEST(RelocationTest, UnreadableClusterIsWrittenAsZerosAndCounted) {
    RamDevice device(6000);
    FillNtfsCluster(device, 5);
    std::memset(device.Sector(1000 + 3000 - 2), 0x55, 512);
    device.failing.insert(5);
    NFat fat(Boot1000(), &device);
    for (uint32_t k = 2; k < 3000; ++k)
        fat.fat[k] = kEnd;
    NonResidentData attribute(512);
    attribute.SetRuns({{5, 1}});
    RelocationSet set;
    set.moved.push_back(&attribute.data);
    LogCapture log;
    RelocateFiles(fat, set);
    EXPECT_EQ(0, device.Sector(1000 + 3000 - 2)[0]);
    EXPECT_EQ(1u, fat.failedClusters);
    EXPECT_EQ(1u, log.Count("ReadSector err, s:5, n1"));
}

TEST(RelocationTest, FurtherHardLinkGetsACopyOfItsOwn) {
    RamDevice device(6000);
    for (int64_t lcn : {1100, 1101, 1200})
        FillNtfsCluster(device, static_cast<uint64_t>(lcn));
    NFat fat(Boot1000(), &device);
    NonResidentData link(1300);  // three clusters, the last one partly
    link.SetRuns({{1100, 2}, {1200, 1}});
    RelocationSet set;
    set.linkCopies.push_back(&link.data);
    fat.fat[2] = kEnd;
    RelocateFiles(fat, set);
    const uint32_t first = static_cast<uint32_t>(fat.FatNumber(link.data.runs.entries[0].runLcn));
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), Chain(fat, first));
    EXPECT_EQ(1100 % 251 + 1, device.Sector(1001)[0]);
    EXPECT_EQ(1101 % 251 + 1, device.Sector(1002)[0]);
    EXPECT_EQ(1200 % 251 + 1, device.Sector(1003)[0]);
}

TEST(ProgressInforAssistTest, MapsPhasesOntoTheBarAndNeverGoesBack) {
    struct Sink : IProgressInfor {
        void SetProgress(float f) override { calls.push_back(f); }
        void SetStatusText(const wchar_t* t) override { texts.push_back(t); }
        std::vector<float> calls;
        std::vector<std::wstring> texts;
    } sink;
    ProgressInforAssist assist(&sink);
    assist.base = 0.4f;
    assist.span = 0.5f;
    assist.SetProgress(0.5f);
    assist.SetProgress(1.02f);
    assist.SetProgress(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ((std::vector<float>{0.65f}), sink.calls);
    assist.base = assist.base + assist.span;
    EXPECT_EQ(0.89999998f, assist.base);
    assist.span = 0;
    assist.SetStage(0.9f, L"not shown");
    assist.SetStage(0.5f, L"not shown either");
    assist.SetStage(0.97f, L"Process the Fat Table in the FAT32.");
    EXPECT_EQ((std::vector<float>{0.65f, 0.97f}), sink.calls);
    EXPECT_EQ((std::vector<std::wstring>{L"Process the Fat Table in the FAT32."}), sink.texts);
}

// ---- planning over scanned trees ---------------------------------------------

const uint32_t kDirectoryFlags = 0x10000000;

class PlanTest : public ::testing::Test {
protected:
    // Record 16 with resident data of residentBytes, record 17 with eight
    // clusters of data at LCN 40, reached through the given root entries.
    FILE_ITEM* Scan(const Bytes& rootEntries, uint32_t residentBytes = 700) {
        volume.PutRecord(16, volume.FileRecord(u"A.TXT", {ResidentAttr(0x80, Bytes(residentBytes, 'a'))}));
        volume.PutRecord(17, volume.FileRecord(u"DATA.BIN", {NonResidentAttr(0x80, Bytes{0x11, 0x02, 40}, 0, 1, 8000)}));
        volume.PutRoot(rootEntries);
        ntfs.reset(new CNTFSVolume(&volume.device));
        tree = ScanVolumeTree(ntfs.get());
        return tree->Root();
    }
    static Bytes Entry(uint64_t record, const std::u16string& name, uint8_t nameSpace) {
        return IndexEntry(record, 1, FileNameValue(name, nameSpace));
    }
    static Bytes Entries(std::initializer_list<Bytes> entries) {
        Bytes all;
        for (const Bytes& e : entries)
            Append(all, e);
        Append(all, LastEntry());
        return all;
    }
    // 4096-byte clusters with D / S = 4: NTFS cluster 40 is FAT32 cluster 38.
    static SectorImage Boot100() { return Boot(8, 16, 8, 100); }

    TestVolume volume;
    std::unique_ptr<CNTFSVolume> ntfs;
    std::unique_ptr<FileTree> tree;
};

TEST_F(PlanTest, SpaceCheckAcceptsExactlyEnoughFreeClusters) {
    FILE_ITEM* root = Scan(Entries({Entry(16, u"A.TXT", 3)}));
    for (uint32_t free : {2u, 1u}) {
        SCOPED_TRACE(free);
        NFat fat(Boot100(), nullptr);
        for (uint32_t c = 2; c <= fat.lastCluster() - free; ++c)
            fat.fat[c] = kEnd;
        RelocationSet set;
        if (free == 2) {
            const ClusterPlan plan = PlanClusters(fat, root, set);
            EXPECT_EQ(2u, plan.needed) << "the root's cluster and the resident file's";
            EXPECT_EQ(2u, plan.free);
        } else {
            try {
                PlanClusters(fat, root, set);
                FAIL() << "one cluster short";
            } catch (const SimpleException& e) {
                EXPECT_EQ("The free space that convert to fat is too few.", Message(e));
            }
        }
    }
}

// A compressed file of 16 clusters stored in one (NTFS cluster 50, FAT32
// cluster 48): its decompressed copy must fit without that cluster, which is
// free for the root directory afterwards.
TEST_F(PlanTest, CompressedClustersCountAsFreeOnlyAfterTheCopy) {
    Bytes data = NonResidentAttr(0x80, Bytes{0x11, 0x01, 50, 0x01, 0x0F, 0x00}, 0, 15, 16 * 4096);
    PutU16(data, ntfs::kAttrFlags, 0x0001);
    data[ntfs::kAttrCompressionUnit] = 4;
    volume.PutRecord(18, volume.FileRecord(u"PACKED.BIN", {data}));
    FILE_ITEM* root = Scan(Entries({Entry(18, u"PACKED.BIN", 3)}));
    const struct {
        uint32_t freeBesidesIt;
        bool fits;
    } kCases[] = {{17, true}, {16, true}, {15, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.freeBesidesIt);
        NFat fat(Boot100(), nullptr);
        uint32_t free = 0;
        for (uint32_t k = 2; k <= fat.lastCluster(); ++k) {
            if (k != 48 && ++free > c.freeBesidesIt)
                fat.fat[k] = kEnd;
        }
        RelocationSet set;
        try {
            const ClusterPlan plan = PlanClusters(fat, root, set);
            EXPECT_TRUE(c.fits);
            EXPECT_EQ(16u + 1u, plan.needed) << "the decompressed data and the root";
            EXPECT_EQ(c.freeBesidesIt + 1u, plan.free) << "the compressed cluster counts as free";
            EXPECT_EQ(kHeldForCopy, fat.fat[48]) << "held until the copy is written";
            ASSERT_EQ(1u, set.decompressed.size());
        } catch (const SimpleException& e) {
            EXPECT_FALSE(c.fits);
            EXPECT_EQ("The free space that convert to fat is too few.", Message(e));
        }
    }
}

TEST_F(PlanTest, EveryFurtherHardLinkIsPlannedWithItsOwnClusters) {
    FILE_ITEM* root = Scan(Entries({Entry(16, u"A.TXT", 3), Entry(17, u"DATA.BIN", 3), Entry(16, u"a link", 0),
                                    Entry(17, u"data link", 0), Entry(17, u"third", 0)}));
    NFat fat(Boot100(), nullptr);
    RelocationSet set;
    const ClusterPlan plan = PlanClusters(fat, root, set);
    EXPECT_TRUE(set.moved.empty());
    EXPECT_EQ(2u, set.linkCopies.size());
    // Two copies of two clusters, two resident copies of one cluster, and the
    // root: 64 + 32 + 32 + 3 * 64 bytes.
    EXPECT_EQ(4u + 2u + 1u, plan.needed);
    EXPECT_EQ((std::vector<uint32_t>{38, 39}), Chain(fat, 38)) << "the first link keeps the clusters";
    EXPECT_EQ(100u - 2u, plan.free);
}

TEST_F(PlanTest, RefusesNamesFatCannotHold) {
    FILE_ITEM* root = Scan(Entries({Entry(16, u"A.TXT", 3), Entry(16, u"what?.txt", 0)}));
    NFat fat(Boot100(), nullptr);
    RelocationSet set;
    try {
        PlanClusters(fat, root, set);
        FAIL() << "'?' is not allowed in FAT names";
    } catch (const SimpleException& e) {
        EXPECT_NE(std::string::npos, Message(e).find("'what?.txt'")) << Message(e);
    }
}

// A FAT32 directory holds at most 65536 entries: the root's label entry and
// end marker and 65534 short entries fit; one more is refused.
TEST_F(PlanTest, RefusesADirectoryWithMoreEntriesThanFat32Allows) {
    FILE_ITEM* root = Scan(Entries({Entry(16, u"A.TXT", 3)}));
    FILE_ITEM* member = root->firstChild;
    ASSERT_NE(nullptr, member);
    FILE_ITEM* last = member;
    const auto addMember = [&](const std::wstring& name) {
        FILE_ITEM* item = tree->NewItem();
        tree->SetLinkNames(item, WideToUtf16(name), std::u16string_view());
        item->linkNameSpace = member->linkNameSpace;
        last->nextSibling = item;
        last = item;
    };
    // Names of one short entry each: equal DOS names would need generated ones.
    for (int i = 1; i < 65534; ++i)
        addMember(L"F" + std::to_wstring(i) + L".TXT");
    EXPECT_EQ((64u + 65534u * 32u) / 4096u, CountDirClusters(root, 4096, false));
    addMember(L"ONE.TXT");
    try {
        CountDirClusters(root, 4096, true);
        FAIL() << "65537 entries";
    } catch (const SimpleException& e) {
        EXPECT_NE(std::string::npos, Message(e).find("65536")) << Message(e);
    }
}

// ---- a whole FAT32 build in memory ---------------------------------------------

// A 1 MiB test volume (4096-byte clusters): its FAT32 layout has D / S = 3, so
// NTFS cluster 2 lies in the FAT area and must move.
class BuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        volume.PutRecord(16, volume.FileRecord(u"MOVED.BIN", {NonResidentAttr(0x80, Bytes{0x11, 0x01, 0x02}, 0, 0, 4096)}));
        volume.PutRecord(17, volume.FileRecord(u"NODATA.TXT", {}));
        volume.PutClusters(2, Bytes(4096, 'm'));
        volume.PutRoot(PlanTest_Entries());
        device.image = volume.image;
        device.image.resize(2048 * 512);
    }
    static Bytes PlanTest_Entries() {
        Bytes all = IndexEntry(16, 1, FileNameValue(u"MOVED.BIN", 3));
        Append(all, IndexEntry(17, 1, FileNameValue(u"NODATA.TXT", 3)));
        Append(all, LastEntry());
        return all;
    }
    // Builds FAT32 over the scanned volume; the message of a failure, or "".
    std::string Build(const SectorImage& boot = BuildFat32BootSector(8, 2048, 63, 255, 512), uint32_t ratio = 1) {
        CNTFSVolume ntfs(&device);
        const std::unique_ptr<FileTree> tree = ScanVolumeTree(&ntfs);
        struct : IProgressInfor {
            void SetProgress(float) override {}
            void SetStatusText(const wchar_t*) override {}
        } sink;
        ProgressInforAssist assist(&sink);
        assist.base = 0.38f;
        try {
            BuildFat32(boot, &device, &assist, tree->Root(), "LBL", ratio);
        } catch (const SimpleException& e) {
            return Message(e);
        }
        return "";
    }
    // The root directory's short entry named name11.
    const uint8_t* RootEntry(const char* name11) {
        const Fat32Geometry g = ReadFat32Geometry(*reinterpret_cast<const SectorImage*>(device.Sector(0)));
        for (uint32_t at = 0; at < g.sectorsPerCluster * 512; at += 32) {
            const uint8_t* entry = device.Sector(g.firstDataSector) + at;
            if (std::memcmp(entry, name11, 11) == 0)
                return entry;
        }
        return nullptr;
    }

    // The bytes of a root file, following its chain in the first FAT.
    std::string FileBytes(const char* name11) {
        const uint8_t* entry = RootEntry(name11);
        if (!entry)
            return "no entry";
        const Fat32Geometry g = ReadFat32Geometry(*reinterpret_cast<const SectorImage*>(device.Sector(0)));
        uint32_t size = le32(entry + 28);
        std::string bytes;
        for (uint32_t cluster = le16(entry + 20) << 16 | le16(entry + 26); size > 0 && cluster >= 2 &&
                                                                           cluster <= g.clusterCount + 1;
             cluster = le32(device.Sector(g.reservedSectors) + 4 * cluster)) {
            const uint32_t take = size < 4096 ? size : 4096;
            bytes.append(reinterpret_cast<const char*>(device.Sector(g.firstDataSector + (cluster - 2) * 8)), take);
            size -= take;
        }
        return size == 0 ? bytes : "short chain";
    }

    TestVolume volume;
    RamDevice device{2048};
};

TEST_F(BuildTest, MovesDataOutOfTheFatAreaAndGivesEmptyFilesNoCluster) {
    ASSERT_EQ("", Build());
    EXPECT_EQ(0, std::memcmp(device.Sector(0) + 82, "FAT32   ", 8));
    ASSERT_NE(nullptr, RootEntry("LBL        "));
    const uint8_t* moved = RootEntry("MOVED   BIN");
    ASSERT_NE(nullptr, moved);
    const uint32_t cluster = le16(moved + 20) << 16 | le16(moved + 26);
    EXPECT_GE(cluster, 3u);
    EXPECT_EQ(4096u, le32(moved + 28));
    const Fat32Geometry g = ReadFat32Geometry(*reinterpret_cast<const SectorImage*>(device.Sector(0)));
    EXPECT_EQ(std::string(4096, 'm'),
              std::string(reinterpret_cast<const char*>(device.Sector(g.firstDataSector + (cluster - 2) * 8)), 4096));
    const uint8_t* empty = RootEntry("NODATA  TXT");
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, le16(empty + 20) << 16 | le16(empty + 26));
    EXPECT_EQ(0u, le32(empty + 28));
}

// A file with holes on both sides of NTFS cluster 40, and a compressed one:
// clusters 50 and 51 hold the LZNT1 stream `stream`, then sparse (a
// compressed unit), and 52 a short last unit stored raw.
void PutHolesAndPacked(TestVolume& volume, const Bytes& stream) {
    volume.PutRecord(18, volume.FileRecord(u"HOLES.BIN", {NonResidentAttr(
                                                             0x80, Bytes{0x01, 0x02, 0x11, 0x01, 40, 0x01, 0x01, 0x00},
                                                             0, 3, 4 * 4096 - 10)}));
    volume.PutClusters(40, Bytes(4096, 'h'));
    Bytes packed = NonResidentAttr(0x80, Bytes{0x11, 0x02, 50, 0x01, 0x0E, 0x11, 0x01, 0x02, 0x00}, 0, 16,
                                   16 * 4096 + 100);
    PutU16(packed, ntfs::kAttrFlags, 0x0001);
    packed[ntfs::kAttrCompressionUnit] = 4;
    volume.PutRecord(19, volume.FileRecord(u"PACKED.BIN", {packed}));
    Bytes stored = stream;
    stored.resize(2 * 4096, 0);
    volume.PutClusters(50, stored);
    volume.PutClusters(52, Bytes(4096, 'r'));
    Bytes entries = IndexEntry(16, 1, FileNameValue(u"MOVED.BIN", 3));
    Append(entries, IndexEntry(17, 1, FileNameValue(u"NODATA.TXT", 3)));
    Append(entries, IndexEntry(18, 1, FileNameValue(u"HOLES.BIN", 3)));
    Append(entries, IndexEntry(19, 1, FileNameValue(u"PACKED.BIN", 3)));
    Append(entries, LastEntry());
    volume.PutRoot(entries);
}

TEST_F(BuildTest, HolesAndCompressedUnitsReadBackAsNtfsReadsThem) {
    Bytes stream = {0xFF, 0x3F};  // a chunk of 4096 bytes stored as they are
    Append(stream, Bytes(4096, 'p'));
    PutHolesAndPacked(volume, stream);
    device.image = volume.image;
    device.image.resize(2048 * 512);

    ASSERT_EQ("", Build());
    std::string holes = std::string(8192, '\0') + std::string(4096, 'h') + std::string(4086, '\0');
    EXPECT_TRUE(holes == FileBytes("HOLES   BIN"));
    std::string unpacked = std::string(4096, 'p') + std::string(61440, '\0') + std::string(100, 'r');
    EXPECT_TRUE(unpacked == FileBytes("PACKED  BIN"));
}

// Compressed data is decompressed before anything is written, so a damaged
// stream refuses the volume as it was.
TEST_F(BuildTest, DamagedCompressedUnitIsRefusedBeforeTheFirstWrite) {
    PutHolesAndPacked(volume, Bytes{0xFF, 0x0F, 'p'});  // a chunk header without its signature
    device.image = volume.image;
    device.image.resize(2048 * 512);
    const std::vector<uint8_t> before = device.image;
    LogCapture log;
    EXPECT_EQ("The file record of 'PACKED.BIN' is damaged.\nPlease check the volume with chkdsk first and try again.",
              Build());
    EXPECT_EQ(1u, log.Count("19 File Record has a damaged compression unit 0."));
    EXPECT_TRUE(device.writes.empty());
    EXPECT_TRUE(before == device.image);
}

// Data to be moved that cannot be read, even when tried again, refuses the
// volume as it was, naming the file: it is never written as zeros.
TEST_F(BuildTest, UnreadableDataToMoveRefusesTheVolumeNamingTheFile) {
    device.failing = {16};  // NTFS cluster 2, which must move
    const std::vector<uint8_t> before = device.image;
    LogCapture log;
    const std::string message = Build();
    EXPECT_NE(std::string::npos, message.find("The data of 'MOVED.BIN' could not be read")) << message;
    EXPECT_NE(std::string::npos, message.find("Nothing was written.")) << message;
    EXPECT_EQ(1u, log.Count("ReadSector err, s:16, n8"));
    EXPECT_TRUE(device.writes.empty());
    EXPECT_TRUE(before == device.image);
}

// The same volume with FAT32 clusters of 512 bytes, eight to an NTFS
// cluster: D = 48 is NTFS cluster 6, so NTFS cluster 2 moves as eight FAT32
// clusters, and a file at NTFS cluster 40 stays at FAT32 cluster 274 with a
// chain only as long as its size.
TEST_F(BuildTest, SmallerClustersMoveWhatIsInTheFatAreaAndKeepTheRest) {
    Bytes kept;
    for (char block = 'A'; block < 'A' + 16; ++block)
        kept.insert(kept.end(), 512, block);
    volume.PutRecord(18, volume.FileRecord(u"KEPT.BIN", {NonResidentAttr(0x80, Bytes{0x11, 0x02, 40}, 0, 1, 5000)}));
    volume.PutClusters(40, kept);
    Bytes entries = IndexEntry(18, 1, FileNameValue(u"KEPT.BIN", 3));
    Append(entries, PlanTest_Entries());
    volume.PutRoot(entries);
    device.image = volume.image;
    device.image.resize(2048 * 512);

    Fat32Geometry g;
    ASSERT_EQ(Fat32LayoutFault::kNone, LayOutFat32(1, 8, 2048, &g));
    ASSERT_EQ(48u, g.firstDataSector);
    ASSERT_EQ("", Build(EncodeFat32BootSector(g, 63, 255, 1), 8));

    EXPECT_EQ(1, device.Sector(0)[13]) << "sectors per cluster";
    std::vector<uint32_t> fat(g.sectorsPerFat * 128);
    for (size_t i = 0; i < fat.size(); ++i)
        fat[i] = le32(device.Sector(g.reservedSectors) + i * 4);
    auto chainOf = [&fat](const uint8_t* entry) {
        std::vector<uint32_t> chain;
        for (uint32_t c = le16(entry + 20) << 16 | le16(entry + 26); c >= 2 && c < fat.size() && chain.size() < 50;
             c = fat[c])
            chain.push_back(c);
        return chain;
    };
    auto bytesOf = [this](const std::vector<uint32_t>& chain) {
        std::string bytes;
        for (uint32_t c : chain)
            bytes.append(reinterpret_cast<const char*>(device.Sector(48 + c - 2)), 512);
        return bytes;
    };

    const uint8_t* keptEntry = RootEntry("KEPT    BIN");
    ASSERT_NE(nullptr, keptEntry);
    const std::vector<uint32_t> keptChain = chainOf(keptEntry);
    EXPECT_EQ((std::vector<uint32_t>{274, 275, 276, 277, 278, 279, 280, 281, 282, 283}), keptChain);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.data()), 5000), bytesOf(keptChain).substr(0, 5000));
    EXPECT_EQ(0u, fat[284]) << "the rest of NTFS cluster 41 lies past the file's end: free";

    const uint8_t* moved = RootEntry("MOVED   BIN");
    ASSERT_NE(nullptr, moved);
    const std::vector<uint32_t> movedChain = chainOf(moved);
    ASSERT_EQ(8u, movedChain.size());
    for (uint32_t c : movedChain)
        EXPECT_GE(c, 3u);
    EXPECT_EQ(std::string(4096, 'm'), bytesOf(movedChain));
}

// Moved data, a further link's copy, decompressed data and folders go into
// the journal as recipes and are made again for the writes: the journal
// holds none of their bytes. Here the compressed file's clusters (NTFS 50 to 52,
// FAT32 49 to 51), free once it is decompressed, go to the folder SUB, which
// is written (in cluster order) before the decompressed copy at 52 and up:
// the copy is made from what they held before, read ahead of the writes.
class MovedDataTest : public BuildTest {
protected:
    void SetUp() override {
        BuildTest::SetUp();
        Bytes stream = {0xFF, 0x3F};  // a chunk of 4096 bytes stored as they are
        Append(stream, Bytes(4096, 'p'));
        PutHolesAndPacked(volume, stream);
        // FAT32 clusters 3 to 26 go to a hole's zeros, 27 to MOVED.BIN, 28 to
        // 48 stay a file's.
        volume.PutRecord(18, volume.FileRecord(u"H.BIN", {NonResidentAttr(0x80, Bytes{0x01, 24, 0x00}, 0, 23, 24 * 4096)}));
        Bytes filler;
        for (int i = 0; i < 21; ++i)
            Append(filler, Bytes(4096, static_cast<uint8_t>('A' + i)));
        volume.PutRecord(20, volume.FileRecord(u"F.BIN", {NonResidentAttr(0x80, Bytes{0x11, 21, 29, 0x00}, 0, 20,
                                                                           21 * 4096),
                                                           ResidentAttr(0x30, FileNameValue(u"L.BIN", 3))}));
        volume.PutClusters(29, filler);
        volume.PutRecord(21, volume.FileRecord(u"SUB", {ResidentAttr(0x90, IndexRootValue(LastEntry(), 0), u"$I30")},
                                               3));
        Bytes entries = IndexEntry(20, 1, FileNameValue(u"F.BIN", 3));
        Append(entries, IndexEntry(18, 1, FileNameValue(u"H.BIN", 3)));
        Append(entries, IndexEntry(20, 1, FileNameValue(u"L.BIN", 3)));
        Append(entries, IndexEntry(16, 1, FileNameValue(u"MOVED.BIN", 3)));
        Append(entries, IndexEntry(19, 1, FileNameValue(u"PACKED.BIN", 3)));
        Append(entries, IndexEntry(21, 1, FileNameValue(u"SUB", 3, 5, 0x10000000)));
        Append(entries, LastEntry());
        volume.PutRoot(entries);
        device.image = volume.image;
        device.image.resize(2048 * 512);
        filler_.assign(filler.begin(), filler.end());
    }
    std::string filler_;
};

TEST_F(MovedDataTest, RecipesAreMadeFromTheSourcesAsTheyWereBeforeTheWrites) {
    LogCapture log;
    ASSERT_EQ("", Build());
    const Fat32Geometry g = ReadFat32Geometry(*reinterpret_cast<const SectorImage*>(device.Sector(0)));
    ASSERT_EQ(24u, g.firstDataSector) << "NTFS cluster 50 is FAT32 cluster 49";
    const uint8_t* sub = RootEntry("SUB        ");
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(49u, le16(sub + 20) << 16 | le16(sub + 26)) << "the folder takes a cluster the compressed data held";
    const uint8_t* packed = RootEntry("PACKED  BIN");
    ASSERT_NE(nullptr, packed);
    EXPECT_EQ(52u, le16(packed + 20) << 16 | le16(packed + 26));

    EXPECT_TRUE(std::string(4096, 'p') + std::string(61440, '\0') + std::string(100, 'r') == FileBytes("PACKED  BIN"));
    EXPECT_TRUE(filler_ == FileBytes("F       BIN"));
    EXPECT_TRUE(filler_ == FileBytes("L       BIN"));
    EXPECT_EQ(std::string(4096, 'm'), FileBytes("MOVED   BIN"));
    EXPECT_TRUE(std::string(24 * 4096, '\0') == FileBytes("H       BIN"));
    EXPECT_EQ(1u, log.Count("source clusters that the conversion overwrites were read ahead"));
    // Neither the 39 clusters of file data nor the two folders' clusters
    // are held as bytes: the folders' entries are made from the tree again.
    EXPECT_EQ(1u, log.Count("write journal: 0 bytes of new contents held"));
}

// A source that read when the conversion was planned but fails when the
// writes need it stops the run half-way, naming the file, before the FAT
// and the boot sector are written: never zeros in a file.
TEST_F(MovedDataTest, ReadErrorOnceTheWritesBeganStopsThemHalfWay) {
    device.failingOnceWritten = {29 * 8 + 5};  // F.BIN's first cluster, the link's source
    LogCapture log;
    const std::string message = Build();
    EXPECT_NE(std::string::npos, message.find("The data of 'L.BIN' could not be read")) << message;
    EXPECT_NE(std::string::npos, message.find("partly converted")) << message;
    EXPECT_EQ(0, std::memcmp(volume.image.data(), device.image.data(), 512)) << "the NTFS boot sector stays";
    EXPECT_EQ(1u, log.Count("writing stopped: file data could not be read"));
}

}  // namespace
