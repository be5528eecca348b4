// A FAT32 chain holds the clusters a file's size needs, no more.
#include <gtest/gtest.h>

#include <vector>

#include "engine/convert/ntfs_to_fat32/ValidLength.h"

namespace {

struct Extent {
    int64_t lcn;
    uint64_t length;
};

bool operator==(const Extent& a, const Extent& b) { return a.lcn == b.lcn && a.length == b.length; }

std::vector<Extent> Trim(const std::vector<Extent>& runs, uint64_t clusters) {
    std::vector<tagDataRun_Entry> entries;
    uint64_t vcn = 0;
    for (const Extent& run : runs) {
        entries.push_back(tagDataRun_Entry{run.lcn, run.length, vcn, vcn + run.length - 1});
        vcn += run.length;
    }
    RunArray array{entries.data(), static_cast<uint32_t>(entries.size())};
    TrimRunsToClusters(array, clusters);
    std::vector<Extent> kept;
    vcn = 0;
    for (const tagDataRun_Entry& run : array) {
        // The VCNs must still describe the runs kept.
        EXPECT_EQ(vcn, run.vcnFirst);
        EXPECT_EQ(vcn + run.runLength - 1, run.vcnLast);
        vcn += run.runLength;
        kept.push_back({run.runLcn, run.runLength});
    }
    return kept;
}

TEST(ValidLengthTest, RunsAreCutToTheClustersOfTheSize) {
    const std::vector<Extent> runs = {{100, 4}, {200, 3}, {300, 5}};
    const struct {
        const char* why;
        uint64_t clusters;
        std::vector<Extent> kept;
    } kCases[] = {
        {"all clusters needed", 12, {{100, 4}, {200, 3}, {300, 5}}},
        {"the last run shortened", 9, {{100, 4}, {200, 3}, {300, 2}}},
        {"cut at a run boundary: later runs dropped", 7, {{100, 4}, {200, 3}}},
        {"inside the first run", 1, {{100, 1}}},
        {"an empty file keeps no cluster", 0, {}},
        {"more than allocated changes nothing", 20, {{100, 4}, {200, 3}, {300, 5}}},
    };
    for (const auto& c : kCases)
        EXPECT_TRUE(c.kept == Trim(runs, c.clusters)) << c.why;
}

}  // namespace
