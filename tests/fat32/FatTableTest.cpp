// The FAT held by its chains reads back exactly as a plain array of entries
// would, whatever order entries are set in, and holds far less than the
// whole table for a large volume with little on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/fat32/FatTable.h"

namespace {

void ExpectSame(const FatTable& table, const std::vector<uint32_t>& model) {
    for (uint64_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(model[i], table.Get(i)) << "entry " << i;
    std::vector<uint8_t> bytes(model.size() * 4 + 8, 0xEE);
    table.Encode(0, model.size() + 2, bytes.data());
    for (uint64_t i = 0; i < model.size() + 2; ++i) {
        const uint32_t value = bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16 |
                               static_cast<uint32_t>(bytes[i * 4 + 3]) << 24;
        ASSERT_EQ(i < model.size() ? model[i] : 0u, value) << "encoded entry " << i;
    }
    uint64_t free = 0;
    for (uint64_t i = 2; i < model.size(); ++i)
        free += model[i] == 0;
    EXPECT_EQ(free, table.CountFree(2, model.size() - 1));
    // Ranges from inside pages and across their edges, read page by page
    // and piece by piece: encoded, counted and searched for a free entry.
    std::mt19937 random(static_cast<unsigned>(model.size()));
    for (int k = 0; k < 300; ++k) {
        const uint64_t first = random() % model.size();
        const uint64_t last = first + random() % (model.size() - first);
        std::vector<uint8_t> part((last - first + 1) * 4);
        table.Encode(first, last - first + 1, part.data());
        uint64_t freeIn = 0, firstFree = last + 1;
        for (uint64_t i = first; i <= last; ++i) {
            const uint8_t* p = &part[(i - first) * 4];
            ASSERT_EQ(model[i], p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24)
                << "entry " << i << " of " << first << " to " << last;
            if (model[i] == 0) {
                ++freeIn;
                firstFree = std::min(firstFree, i);
            }
        }
        ASSERT_EQ(freeIn, table.CountFree(first, last)) << first << " to " << last;
        ASSERT_EQ(firstFree, table.FirstFree(first, last)) << first << " to " << last;
    }
}

// Chains as planning, moving and directory writing make them: runs in order,
// runs set backwards, links into other runs and pages, ends of chain, freed
// entries and entries set again over others.
TEST(FatTableTest, ReadsBackAsAnArrayWhateverTheOrder) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const uint64_t entries = 3 * FatTable::kPageEntries + 123;
        std::vector<uint32_t> model(entries, 0);
        FatTable table(entries);
        std::mt19937 random(seed);
        auto set = [&](uint64_t i, uint32_t v) {
            model[i] = v;
            table.Set(i, v);
        };
        for (int op = 0; op < 3000; ++op) {
            const uint64_t at = random() % entries;
            const uint32_t length = 1 + random() % (seed < 4 ? 40 : 3);
            switch (random() % 6) {
            case 0:  // a run in order, ending its chain
            case 1:
                for (uint64_t i = at; i < at + length && i < entries; ++i)
                    set(i, i + 1 < at + length ? static_cast<uint32_t>(i + 1) : 0x0FFFFFFF);
                break;
            case 2:  // the same, set from its end
                for (uint64_t i = std::min<uint64_t>(at + length, entries); i-- > at;)
                    set(i, i + 1 < at + length ? static_cast<uint32_t>(i + 1) : 0x0FFFFFFF);
                break;
            case 3:  // a link anywhere
                set(at, static_cast<uint32_t>(random() % entries));
                break;
            case 4:  // freed
                for (uint64_t i = at; i < at + length && i < entries; ++i)
                    set(i, 0);
                break;
            default:  // the next entry, as a run grows one cluster at a time
                set(at, static_cast<uint32_t>(at + 1));
                break;
            }
        }
        ExpectSame(table, model);
        // Past the end: nothing is set, free is read.
        table.Set(entries, 5);
        EXPECT_EQ(0u, table.Get(entries));
    }
}

TEST(FatTableTest, HoldsItsChainsNotTheWholeTable) {
    // 268,435,456 entries: a 1 GiB FAT.
    const uint64_t entries = uint64_t{1} << 28;
    FatTable table(entries);
    // A few files of long contiguous runs, as on a large volume with a small
    // tree, and a fragmented one in one page.
    for (uint64_t start : {uint64_t{2}, uint64_t{100000000}, entries - 5000000}) {
        for (uint64_t i = start; i < start + 4000000; ++i)
            table.Set(i, static_cast<uint32_t>(i + 1));
        table.Set(start + 4000000, 0x0FFFFFFF);
    }
    for (uint64_t i = 0; i < 300; i += 2)
        table.Set(200000000 + i, 0x0FFFFFFF);
    EXPECT_LT(table.MemoryBytes(), size_t{8} << 20) << "of a 1 GiB table";
    EXPECT_EQ(100000001u, table.Get(100000000));
    EXPECT_EQ(0x0FFFFFFFu, table.Get(100000000 + 4000000));
    EXPECT_EQ(0x0FFFFFFFu, table.Get(200000298));
    EXPECT_EQ(0u, table.Get(200000299));
    EXPECT_EQ(entries - 2 - 3 * 4000001 - 150, table.CountFree(2, entries - 1));
}

}  // namespace
