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

    const std::vector<CWriteJournal::Entry> clusters = journal.Clusters();
    ASSERT_EQ(3u, clusters.size());
    EXPECT_EQ(30u, clusters[0].cluster);
    EXPECT_EQ(40u, clusters[1].cluster);
    EXPECT_EQ(50u, clusters[2].cluster);
    for (const CWriteJournal::Entry& entry : clusters) {
        std::vector<uint8_t> filled(kClusterBytes, 0xEE);
        journal.Fill(entry, filled.data(), kClusterBytes);
        EXPECT_EQ(ReadBack(journal, entry.cluster), filled) << entry.cluster;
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
    const std::vector<CWriteJournal::Entry> clusters = journal.Clusters();
    ASSERT_EQ(last.size(), clusters.size());
    size_t i = 0;
    for (const auto& expected : last) {
        EXPECT_EQ(expected.first, clusters[i].cluster);
        std::vector<uint8_t> filled(kClusterBytes, 0xEE);
        journal.Fill(clusters[i], filled.data(), kClusterBytes);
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
    for (const CWriteJournal::Entry& entry : journal.Clusters()) {
        nonZero = journal.FillOverZeros(entry, buffer.data(), kClusterBytes, nonZero);
        EXPECT_EQ(ReadBack(journal, entry.cluster), buffer) << entry.cluster;
        EXPECT_EQ(std::vector<uint8_t>(kClusterBytes - nonZero, 0),
                  std::vector<uint8_t>(buffer.begin() + nonZero, buffer.end()))
            << "zeros past the reported bytes, cluster " << entry.cluster;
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
    EXPECT_EQ(2u, journal.Clusters().size());
}

// Recipes are made by the maker only when a cluster is filled, consecutive
// ones in one call; a kept head cuts a recording's bytes without a copy;
// neither adds to the bytes the journal holds.
TEST(WriteJournalTest, RecipesAreMadeWhenFilledAndHoldNoBytes) {
    struct Maker : ClusterMaker {
        void Make(const uint64_t* recipes, uint32_t count, uint8_t* out) override {
            calls.push_back(count);
            for (uint32_t i = 0; i < count; ++i)
                std::memset(out + i * kClusterBytes, static_cast<int>(recipes[i]), kClusterBytes);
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
    EXPECT_TRUE(journal.KeepHead(14, 3));
    EXPECT_TRUE(journal.KeepHead(13, 2));
    EXPECT_FALSE(journal.KeepHead(15, 1));
    EXPECT_TRUE(maker.calls.empty()) << "nothing is made while the journal is filled";
    EXPECT_EQ(0u, journal.HeldBytes());
    EXPECT_TRUE(journal.Holds(12));
    EXPECT_FALSE(journal.Holds(15));

    const std::vector<CWriteJournal::Entry> clusters = journal.Clusters();
    ASSERT_EQ(5u, clusters.size());
    std::vector<uint8_t> run(5 * kClusterBytes, 0xEE);
    std::vector<uint32_t> nonZero(5, kClusterBytes);
    journal.FillRun(clusters.data(), 5, run.data(), kClusterBytes, nonZero.data());
    EXPECT_EQ((std::vector<uint32_t>{3, 1}), maker.calls) << "10 to 12 together, then 14";
    std::vector<uint8_t> expected;
    for (const std::vector<uint8_t>& cluster :
         {std::vector<uint8_t>(kClusterBytes, 'a'), std::vector<uint8_t>(kClusterBytes, 'b'), Cluster({}), Cluster({5, 6}),
          Cluster({'e', 'e', 'e'})})
        expected.insert(expected.end(), cluster.begin(), cluster.end());
    std::memset(expected.data() + 2 * kClusterBytes, 'c', 100);
    EXPECT_TRUE(expected == run);
    EXPECT_EQ((std::vector<uint32_t>{kClusterBytes, kClusterBytes, 100, 2, 3}), nonZero);
    EXPECT_EQ(std::vector<uint8_t>(run.end() - kClusterBytes, run.end()), ReadBack(journal, 14));
}

}  // namespace
