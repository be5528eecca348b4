// The sources of recipes that the conversion itself overwrites are read
// ahead of the writes, wherever they lie in a run, and the writes are then
// made from those copies; every other source is read when it is needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/convert/ntfs_to_fat32/DataRecipes.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/fat32/BootSector.h"
#include "engine/ntfs/ItemSummary.h"
#include "engine/write/WriteJournal.h"
#include "tests/ntfs/NtfsImage.h"

using namespace fat32;

namespace {

const uint32_t kClusterBytes = 4096;

// Slot s of the image holds the byte s throughout, until the writes
// "overwrite" it with 0xEE.
Bytes NumberedSlots(size_t slots) {
    Bytes image(slots * kClusterBytes);
    for (size_t s = 0; s < slots; ++s)
        std::fill(image.begin() + s * kClusterBytes, image.begin() + (s + 1) * kClusterBytes, static_cast<uint8_t>(s));
    return image;
}

TEST(DataRecipesTest, OverwrittenSourcesAreReadAheadWhereverTheyLieInARun) {
    const struct {
        const char* why;
        std::set<int64_t> overwrittenSlots;
        std::set<int64_t> readAhead;
    } kCases[] = {
        {"none", {}, {}},
        {"one in the middle of the run", {45}, {45}},
        {"the run's first and last", {40, 49}, {40, 49}},
        {"the whole run", {40, 41, 42, 43, 44, 45, 46, 47, 48, 49}, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49}},
        {"a kept head's own cluster, which nothing else reads", {101}, {}},
        {"past the run's ends", {39, 50}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        Bytes image = NumberedSlots(256);
        MemoryDevice device(&image);
        NFat fat(BuildFat32BootSector(8, 2048, 63, 255, 512), &device);
        FileData file;
        DataRecipes recipes(fat, nullptr, L"the volume");
        CWriteJournal journal;
        journal.SetMaker(&recipes);
        // A file's ten clusters from slot 40 copied to clusters 200 on, and
        // another's cluster keeping the head of its own bytes.
        for (uint32_t i = 0; i < 10; ++i)
            journal.RecordRecipe(200 + i, recipes.SlotRecipe(&file, 40 + i), kClusterBytes);
        const uint32_t ownCluster = static_cast<uint32_t>(fat.FatNumber(101));
        journal.KeepHead(ownCluster, 100, recipes.SlotRecipe(&file, 101));
        ASSERT_EQ(2u, journal.Runs().size()) << "the copy is one run";

        std::set<uint32_t> overwritten;
        for (int64_t slot : c.overwrittenSlots)
            overwritten.insert(static_cast<uint32_t>(fat.FatNumber(slot)));
        recipes.Preserve(journal.Runs(), [&](uint32_t cluster) { return overwritten.count(cluster) > 0; });
        EXPECT_EQ(c.readAhead.size(), recipes.PreservedClusters());

        std::fill(image.begin(), image.end(), 0xEE);
        for (uint32_t i = 0; i < 10; ++i) {
            std::vector<uint8_t> cluster(kClusterBytes);
            ASSERT_TRUE(journal.Read(200 + i, cluster.data(), kClusterBytes));
            const uint8_t expected = c.readAhead.count(40 + i) ? static_cast<uint8_t>(40 + i) : 0xEE;
            EXPECT_EQ(std::vector<uint8_t>(kClusterBytes, expected), cluster) << "cluster " << 200 + i;
        }
    }
}

}  // namespace
