#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "engine/write/WriteJournal.h"

namespace {

const uint32_t kClusterBytes = 512;

std::vector<uint8_t> Cluster(std::initializer_list<uint8_t> head) {
    std::vector<uint8_t> bytes(kClusterBytes, 0);
    size_t i = 0;
    for (uint8_t b : head)
        bytes[i++] = b;
    return bytes;
}

std::vector<uint8_t> ReadBack(const CWriteJournal& journal, uint32_t cluster) {
    std::vector<uint8_t> bytes(kClusterBytes, 0xEE);
    EXPECT_TRUE(journal.Read(cluster, bytes.data(), kClusterBytes)) << cluster;
    return bytes;
}

// Copied and kept recordings read back the same, zero-filled past what was
// given; the last recording of a cluster wins; each cluster is listed once,
// in ascending order.
TEST(WriteJournalTest, CopiedAndKeptClustersReadBackAsRecorded) {
    CWriteJournal journal;
    std::vector<uint8_t> copied = Cluster({1, 2, 3});
    const std::vector<uint8_t> kept = {9, 8, 7, 0, 0};  // a kept head with trailing zeros
    journal.Record(40, copied.data(), kClusterBytes);
    copied[0] = 0x55;  // a copy does not see later changes
    journal.RecordKept(30, kept.data(), static_cast<uint32_t>(kept.size()));
    journal.Record(50, Cluster({4}).data(), kClusterBytes);
    journal.RecordKept(50, kept.data(), 3);  // recorded again: the last one counts

    EXPECT_EQ(Cluster({1, 2, 3}), ReadBack(journal, 40));
    EXPECT_EQ(Cluster({9, 8, 7}), ReadBack(journal, 30));
    EXPECT_EQ(Cluster({9, 8, 7}), ReadBack(journal, 50));
    std::vector<uint8_t> none(kClusterBytes);
    EXPECT_FALSE(journal.Read(41, none.data(), kClusterBytes));

    const std::vector<CWriteJournal::Run> runs = journal.Runs();
    ASSERT_EQ(3u, runs.size());
    EXPECT_EQ(30u, runs[0].cluster);
    EXPECT_EQ(40u, runs[1].cluster);
    EXPECT_EQ(50u, runs[2].cluster);
    for (size_t r = 0; r < runs.size(); ++r) {
        EXPECT_EQ(1u, runs[r].count);
        std::vector<uint8_t> filled(kClusterBytes, 0xEE);
        journal.Fill(r, 0, 1, filled.data(), kClusterBytes, nullptr);
        EXPECT_EQ(ReadBack(journal, runs[r].cluster), filled) << runs[r].cluster;
    }
}

// Clusters recorded in no order, far apart and on both sides of where the
// journal's index would split them, come out once each, ascending, with
// their last contents; clusters never recorded read as absent, beside a
// recorded one or past the highest.
TEST(WriteJournalTest, ScatteredClustersComeOutSortedWithTheirLastContents) {
    const uint32_t order[] = {0x0FFFFFF5, 2, 1000000, 127, 128, 255, 256, 129, 3, 1000000, 127, 70000};
    CWriteJournal journal;
    std::map<uint32_t, uint8_t> last;
    uint8_t mark = 0;
    for (uint32_t cluster : order) {
        ++mark;
        journal.Record(cluster, Cluster({mark}).data(), kClusterBytes);
        last[cluster] = mark;
    }
    const std::vector<CWriteJournal::Run> runs = journal.Runs();
    ASSERT_EQ(last.size(), runs.size());
    size_t i = 0;
    for (const auto& expected : last) {
        EXPECT_EQ(expected.first, runs[i].cluster);
        std::vector<uint8_t> filled(kClusterBytes, 0xEE);
        journal.Fill(i, 0, 1, filled.data(), kClusterBytes, nullptr);
        EXPECT_EQ(Cluster({expected.second}), filled) << expected.first;
        EXPECT_EQ(Cluster({expected.second}), ReadBack(journal, expected.first));
        ++i;
    }
    std::vector<uint8_t> none(kClusterBytes);
    const uint32_t absentClusters[] = {0, 4, 130, 999999, 0x0FFFFFF6, UINT32_MAX};
    for (uint32_t absent : absentClusters)
        EXPECT_FALSE(journal.Read(absent, none.data(), kClusterBytes)) << absent;
}

// One buffer reused for cluster after cluster, as the final writes use it:
// each fill over what the previous one left gives the cluster exactly, with
// zeros after its own bytes however long the one before was.
TEST(WriteJournalTest, FillOverZerosClearsWhatTheClusterBeforeLeft) {
    CWriteJournal journal;
    std::vector<uint8_t> full(kClusterBytes, 0x77);
    const std::vector<uint8_t> small = {1, 2};
    journal.Record(1, full.data(), kClusterBytes);
    journal.RecordKept(2, small.data(), 2);
    journal.Record(3, Cluster({}).data(), kClusterBytes);
    journal.RecordKept(4, full.data(), kClusterBytes);
    std::vector<uint8_t> buffer(kClusterBytes, 0);
    uint32_t nonZero = 0;
    for (uint32_t cluster = 1; cluster <= 4; ++cluster) {
        const size_t run = journal.RunOf(cluster);
        journal.Fill(run, cluster - journal.Runs()[run].cluster, 1, buffer.data(), kClusterBytes, &nonZero);
        EXPECT_EQ(ReadBack(journal, cluster), buffer) << cluster;
        EXPECT_EQ(std::vector<uint8_t>(kClusterBytes - nonZero, 0),
                  std::vector<uint8_t>(buffer.begin() + nonZero, buffer.end()))
            << "zeros past the reported bytes, cluster " << cluster;
    }
}

// A dry run keeps where the writes go, not what they hold.
TEST(WriteJournalTest, WithoutContentsEveryClusterReadsAsZeros) {
    CWriteJournal journal(false);
    const std::vector<uint8_t> kept = {9, 8, 7};
    journal.Record(7, Cluster({1}).data(), kClusterBytes);
    journal.RecordKept(6, kept.data(), 3);
    EXPECT_EQ(Cluster({}), ReadBack(journal, 7));
    EXPECT_EQ(Cluster({}), ReadBack(journal, 6));
    ASSERT_EQ(1u, journal.Runs().size()) << "zeros on consecutive clusters are one run";
    EXPECT_EQ(6u, journal.Runs()[0].cluster);
    EXPECT_EQ(2u, journal.Runs()[0].count);
}

// Recipes are made by the maker only when a cluster is filled, a run of
// consecutive ones in one call; a kept head cuts a recording's bytes without
// a copy, and one of a cluster not recorded yet is its own recipe's head;
// neither adds to the bytes the journal holds.
TEST(WriteJournalTest, RecipesAreMadeWhenFilledAndHoldNoBytes) {
    struct Maker : ClusterMaker {
        void Make(uint64_t first, uint32_t count, uint8_t* out) override {
            calls.push_back(count);
            for (uint32_t i = 0; i < count; ++i)
                std::memset(out + i * kClusterBytes, static_cast<int>(first + i), kClusterBytes);
        }
        std::vector<uint32_t> calls;
    } maker;
    CWriteJournal journal;
    journal.SetMaker(&maker);
    journal.RecordRecipe(10, 'a', kClusterBytes);
    journal.RecordRecipe(11, 'b', kClusterBytes);
    journal.RecordRecipe(12, 'c', 100);  // the rest of it is zeros
    const std::vector<uint8_t> kept = Cluster({5, 6, 7});
    journal.RecordKept(13, kept.data(), kClusterBytes);
    journal.RecordRecipe(14, 'e', kClusterBytes);
    journal.KeepHead(14, 3, 'x');
    journal.KeepHead(13, 2, 'y');
    journal.KeepHead(15, 1, 'f');
    EXPECT_TRUE(maker.calls.empty()) << "nothing is made while the journal is filled";
    EXPECT_EQ(0u, journal.HeldBytes());
    EXPECT_TRUE(journal.Holds(12));
    EXPECT_TRUE(journal.Holds(15));
    EXPECT_FALSE(journal.Holds(16));

    ASSERT_EQ(10u, journal.Runs()[0].cluster);
    std::vector<uint8_t> run(6 * kClusterBytes, 0xEE);
    std::vector<uint32_t> nonZero(6, kClusterBytes);
    journal.Fill(0, 0, 6, run.data(), kClusterBytes, nonZero.data());
    EXPECT_EQ((std::vector<uint32_t>{2, 1, 1, 1}), maker.calls) << "10 and 11 together, then 12, 14 and 15";
    std::vector<uint8_t> expected;
    for (const std::vector<uint8_t>& cluster :
         {std::vector<uint8_t>(kClusterBytes, 'a'), std::vector<uint8_t>(kClusterBytes, 'b'), Cluster({}), Cluster({5, 6}),
          Cluster({'e', 'e', 'e'}), Cluster({'f'})})
        expected.insert(expected.end(), cluster.begin(), cluster.end());
    std::memset(expected.data() + 2 * kClusterBytes, 'c', 100);
    EXPECT_TRUE(expected == run);
    EXPECT_EQ((std::vector<uint32_t>{kClusterBytes, kClusterBytes, 100, 2, 3, 1}), nonZero);
    EXPECT_EQ(std::vector<uint8_t>(run.end() - 2 * kClusterBytes, run.end() - kClusterBytes), ReadBack(journal, 14));
}

}  // namespace
