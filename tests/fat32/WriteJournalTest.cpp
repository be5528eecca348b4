#include <gtest/gtest.h>

#include <algorithm>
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

// ---- runs ---------------------------------------------------------------------

// Fills a cluster with its recipe's number, eight bytes over and over.
struct NumberMaker : ClusterMaker {
    void Make(uint64_t first, uint32_t count, uint8_t* out) override {
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t at = 0; at < kClusterBytes; at += 8) {
                const uint64_t recipe = first + i;
                std::memcpy(out + size_t{i} * kClusterBytes + at, &recipe, 8);
            }
    }
};

// One recording call after another, as the conversion makes them: count
// clusters from cluster, one call each.
struct Op {
    enum What { kRecipes, kZeros, kHead } what;
    uint32_t cluster;
    uint32_t count;
    uint64_t recipe;  // of the first cluster; a head's own
    uint32_t bytes;   // kept per cluster (heads: the head's length)
};
Op Recipes(uint32_t cluster, uint32_t count, uint64_t recipe, uint32_t kept = kClusterBytes) {
    return Op{Op::kRecipes, cluster, count, recipe, kept};
}
Op Zeros(uint32_t cluster, uint32_t count) { return Op{Op::kZeros, cluster, count, 0, 0}; }
Op Head(uint32_t cluster, uint32_t bytes, uint64_t recipe) { return Op{Op::kHead, cluster, 1, recipe, bytes}; }

void Apply(CWriteJournal& journal, const Op& op) {
    for (uint32_t i = 0; i < op.count; ++i) {
        const uint8_t zeros[4] = {};
        if (op.what == Op::kRecipes)
            journal.RecordRecipe(op.cluster + i, op.recipe + i, op.bytes);
        else if (op.what == Op::kZeros)
            journal.Record(op.cluster + i, zeros, sizeof zeros);
        else
            journal.KeepHead(op.cluster, op.bytes, op.recipe);
    }
}

// What a cluster holds after the recordings, worked out cluster by cluster
// without runs: a recipe (or zeros) and the bytes of it that count.
struct ModelCluster {
    bool zeros;
    uint64_t recipe;
    uint32_t bytes;
};
typedef std::map<uint32_t, ModelCluster> Model;

void ApplyToModel(Model& model, const Op& op) {
    for (uint32_t i = 0; i < op.count; ++i) {
        const uint32_t cluster = op.cluster + i;
        if (op.what == Op::kRecipes) {
            model[cluster] = ModelCluster{false, op.recipe + i, op.bytes};
        } else if (op.what == Op::kZeros) {
            model[cluster] = ModelCluster{true, 0, 0};
        } else if (model.count(cluster)) {
            model[cluster].bytes = std::min(model[cluster].bytes, op.bytes);
        } else {
            model[cluster] = ModelCluster{false, op.recipe, op.bytes};
        }
    }
}

std::vector<uint8_t> ModelBytes(const ModelCluster& held) {
    std::vector<uint8_t> bytes(kClusterBytes, 0);
    if (!held.zeros)
        NumberMaker().Make(held.recipe, 1, bytes.data());
    std::fill(bytes.begin() + std::min(held.bytes, kClusterBytes), bytes.end(), 0);
    return bytes;
}

// Every cluster from 0 to end reads as the model says, or is absent in both.
void ExpectReadsAsModel(const CWriteJournal& journal, const Model& model, uint32_t end) {
    for (uint32_t cluster = 0; cluster < end; ++cluster) {
        std::vector<uint8_t> bytes(kClusterBytes, 0xEE);
        const auto held = model.find(cluster);
        ASSERT_EQ(held != model.end(), journal.Read(cluster, bytes.data(), kClusterBytes)) << "cluster " << cluster;
        ASSERT_EQ(held != model.end(), journal.Holds(cluster)) << "cluster " << cluster;
        if (held != model.end()) {
            ASSERT_TRUE(ModelBytes(held->second) == bytes) << "cluster " << cluster;
        }
    }
}

// Runs ascend without overlapping, and no run could join the next.
void ExpectRunsSortedAndJoined(const std::vector<CWriteJournal::Run>& runs) {
    for (size_t i = 1; i < runs.size(); ++i) {
        const CWriteJournal::Run& a = runs[i - 1];
        const CWriteJournal::Run& b = runs[i];
        ASSERT_LE(uint64_t{a.cluster} + a.count, b.cluster) << "run " << i;
        const bool joinable =
            uint64_t{a.cluster} + a.count == b.cluster && a.kind == b.kind && a.storedBytes == b.storedBytes &&
            ((a.kind == CWriteJournal::kBytes && a.storedBytes == 0) ||
             (a.kind == CWriteJournal::kRecipe && b.recipe == a.recipe + a.count));
        EXPECT_FALSE(joinable) << "runs " << i - 1 << " and " << i << " continue one another";
    }
}

struct ExpectedRun {
    uint32_t cluster;
    uint32_t count;
    bool zeros;
    uint64_t recipe;
    uint32_t storedBytes;
};
ExpectedRun RecipeRun(uint32_t cluster, uint32_t count, uint64_t recipe, uint32_t kept = kClusterBytes) {
    return ExpectedRun{cluster, count, false, recipe, kept};
}
ExpectedRun ZeroRun(uint32_t cluster, uint32_t count) { return ExpectedRun{cluster, count, true, 0, 0}; }

// Where runs join and where they split, whichever order the recordings come
// in; each cluster reads as its last recording says, and is found in its
// run at both ends.
TEST(WriteJournalTest, RunsJoinAndSplitWhereTheRecordingsSay) {
    const struct {
        const char* why;
        std::vector<Op> ops;
        std::vector<ExpectedRun> runs;
    } kCases[] = {
        {"consecutive recipes on consecutive clusters", {Recipes(10, 10, 100)}, {RecipeRun(10, 10, 100)}},
        {"a jump in the recipes", {Recipes(10, 5, 100), Recipes(15, 5, 200)},
         {RecipeRun(10, 5, 100), RecipeRun(15, 5, 200)}},
        {"a gap in the clusters", {Recipes(10, 5, 100), Recipes(16, 5, 105)},
         {RecipeRun(10, 5, 100), RecipeRun(16, 5, 105)}},
        {"kept bytes that differ", {Recipes(10, 2, 100), Recipes(12, 1, 102, 100)},
         {RecipeRun(10, 2, 100), RecipeRun(12, 1, 102, 100)}},
        {"a recipe next to zeros", {Zeros(8, 2), Recipes(10, 2, 100)}, {ZeroRun(8, 2), RecipeRun(10, 2, 100)}},
        {"zeros recorded out of order", {Zeros(5, 3), Zeros(3, 2), Zeros(10, 1), Zeros(9, 1)},
         {ZeroRun(3, 5), ZeroRun(9, 2)}},
        {"recipes recorded backwards", {Recipes(12, 1, 102), Recipes(11, 1, 101), Recipes(10, 1, 100)},
         {RecipeRun(10, 3, 100)}},
        {"a later recording in the middle of a run", {Recipes(10, 10, 100), Zeros(14, 1)},
         {RecipeRun(10, 4, 100), ZeroRun(14, 1), RecipeRun(15, 5, 105)}},
        {"a later run over the tail of one", {Recipes(10, 10, 100), Recipes(15, 10, 300)},
         {RecipeRun(10, 5, 100), RecipeRun(15, 10, 300)}},
        {"a later run over the head of one", {Recipes(15, 10, 300), Recipes(10, 10, 100)},
         {RecipeRun(10, 10, 100), RecipeRun(20, 5, 305)}},
        {"an earlier recording inside a later run", {Zeros(14, 1), Recipes(10, 10, 100)}, {RecipeRun(10, 10, 100)}},
        {"the same recipe recorded again", {Recipes(10, 10, 100), Recipes(14, 2, 104)}, {RecipeRun(10, 10, 100)}},
        {"a later run over several", {Recipes(10, 2, 100), Zeros(12, 2), Recipes(14, 2, 200), Recipes(11, 4, 500)},
         {RecipeRun(10, 1, 100), RecipeRun(11, 4, 500), RecipeRun(15, 1, 201)}},
        {"a kept head in the middle of a run", {Recipes(10, 10, 100), Head(14, 7, 999)},
         {RecipeRun(10, 4, 100), RecipeRun(14, 1, 104, 7), RecipeRun(15, 5, 105)}},
        {"a kept head of a cluster not recorded", {Head(30, 5, 500), Recipes(31, 2, 501)},
         {RecipeRun(30, 1, 500, 5), RecipeRun(31, 2, 501)}},
        {"a head recorded before the cluster", {Head(11, 5, 500), Recipes(10, 3, 100)}, {RecipeRun(10, 3, 100)}},
        {"two heads: the shorter counts", {Recipes(10, 3, 100), Head(11, 9, 999), Head(11, 4, 999), Head(11, 6, 999)},
         {RecipeRun(10, 1, 100), RecipeRun(11, 1, 101, 4), RecipeRun(12, 1, 102)}},
        {"a head of zeros", {Zeros(10, 3), Head(11, 5, 500)}, {ZeroRun(10, 3)}},
        {"a recording after a head", {Head(11, 4, 500), Zeros(11, 1)}, {ZeroRun(11, 1)}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        NumberMaker maker;
        CWriteJournal journal;
        journal.SetMaker(&maker);
        Model model;
        for (const Op& op : c.ops) {
            Apply(journal, op);
            ApplyToModel(model, op);
        }
        const std::vector<CWriteJournal::Run>& runs = journal.Runs();
        ASSERT_EQ(c.runs.size(), runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            const ExpectedRun& expected = c.runs[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(expected.cluster, runs[i].cluster);
            EXPECT_EQ(expected.count, runs[i].count);
            EXPECT_EQ(expected.storedBytes, runs[i].storedBytes);
            EXPECT_EQ(expected.zeros ? CWriteJournal::kBytes : CWriteJournal::kRecipe, runs[i].kind);
            if (!expected.zeros) {
                EXPECT_EQ(expected.recipe, runs[i].recipe);
            }
            EXPECT_EQ(i, journal.RunOf(expected.cluster));
            EXPECT_EQ(i, journal.RunOf(expected.cluster + expected.count - 1));
        }
        ExpectReadsAsModel(journal, model, 40);
    }
}

// Recordings at random over a few clusters, with queries between them (a
// query sorts what came before; what follows is laid over it): every
// cluster reads as the model says, and the runs stay sorted and joined.
TEST(WriteJournalTest, RandomRecordingsReadAsTheirLastRecordingSays) {
    uint64_t state = 28;
    const auto next = [&state](uint32_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>((state >> 33) % below);
    };
    NumberMaker maker;
    CWriteJournal journal;
    journal.SetMaker(&maker);
    Model model;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 60; ++i) {
            const uint32_t cluster = next(64);
            Op op;
            switch (next(4)) {
            case 0:
                op = Zeros(cluster, 1 + next(8));
                break;
            case 1:
                op = Head(cluster, next(kClusterBytes + 1), 1000 + next(64));
                break;
            default:
                // Recipes near the cluster's own number often continue a run.
                op = Recipes(cluster, 1 + next(12), cluster + (next(2) ? 0 : next(3)), next(3) ? kClusterBytes : 100);
                break;
            }
            Apply(journal, op);
            ApplyToModel(model, op);
        }
        ExpectReadsAsModel(journal, model, 80);
        ExpectRunsSortedAndJoined(journal.Runs());
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
