// Cluster sets as sorted, merged runs: folding, taking one set from
// another, cutting at the volume's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/convert/fat32_to_ntfs/LcnRuns.h"
#include "tests/convert/RunsText.h"

using ntfs::ClusterRun;

namespace {

TEST(LcnRunsTest, NormalizeSortsAndFoldsOverlapsAndNeighbours) {
    const struct {
        std::vector<ClusterRun> runs;
        const char* expected;
    } kCases[] = {
        {{{20, 5}, {0, 10}, {10, 2}}, "[0+12][20+5]"},
        {{{5, 10}, {0, 8}, {14, 0}, {40, 1}}, "[0+15][40+1]"},
        {{{0, 100}, {10, 5}, {99, 2}}, "[0+101]"},
        {{{7, 0}}, ""},
    };
    for (const auto& c : kCases) {
        std::vector<ClusterRun> runs = c.runs;
        NormalizeRuns(runs);
        EXPECT_EQ(c.expected, RunsText(runs));
    }
}

TEST(LcnRunsTest, SubtractLeavesWhatTheOtherSetDoesNotHold) {
    const struct {
        std::vector<ClusterRun> a, b;
        const char* expected;
    } kCases[] = {
        {{{0, 10}, {20, 10}}, {{5, 20}}, "[0+5][25+5]"},
        {{{0, 100}}, {{10, 5}, {20, 5}, {95, 10}}, "[0+10][15+5][25+70]"},
        {{{0, 10}}, {}, "[0+10]"},
        {{{0, 10}}, {{0, 10}}, ""},
        {{{10, 10}}, {{0, 10}, {20, 5}}, "[10+10]"},
        {{{0, 5}, {5, 5}}, {{100, 1}}, "[0+10]"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, RunsText(SubtractRuns(c.a, c.b))) << RunsText(c.a) << " - " << RunsText(c.b);
}

TEST(LcnRunsTest, ClipCutsAtTheLimit) {
    std::vector<ClusterRun> runs = {{0, 10}, {20, 10}, {40, 5}};
    ClipRuns(runs, 25);
    EXPECT_EQ("[0+10][20+5]", RunsText(runs));
    ClipRuns(runs, 20);
    EXPECT_EQ("[0+10]", RunsText(runs));
    EXPECT_EQ(10u, ClustersIn(runs));
}

}  // namespace
