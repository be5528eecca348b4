#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/write/ZeroSectorMap.h"

namespace {

// Reads the map back in pieces of at most limit sectors and checks each
// against the model: a piece is the longest stretch alike that fits.
void ExpectReadsAsModel(const ZeroSectorMap& map, const std::vector<bool>& model, std::mt19937& random) {
    ZeroSectorMap::Reader reader(map);
    size_t at = 0;
    while (at < model.size()) {
        const uint64_t limit = 1 + random() % 300;
        bool zeros = !model[at];
        const uint64_t n = reader.Next(limit, &zeros);
        size_t alike = 0;
        while (at + alike < model.size() && alike < limit && model[at + alike] == model[at])
            ++alike;
        ASSERT_EQ(alike, n) << "at sector " << at;
        ASSERT_EQ(model[at], zeros) << "at sector " << at;
        at += n;
    }
    bool zeros = false;
    EXPECT_EQ(0u, reader.Next(10, &zeros));
}

TEST(ZeroSectorMapTest, ReadsBackEveryStretchAsRecorded) {
    std::mt19937 random(7);
    // Stretch lengths around the 64-sector blocks, short ones and long ones.
    const uint64_t kLengths[] = {1, 2, 3, 31, 63, 64, 65, 127, 128, 129, 200, 1000, 4097};
    for (int round = 0; round < 40; ++round) {
        ZeroSectorMap map;
        std::vector<bool> model;
        const int pieces = 1 + static_cast<int>(random() % 60);
        for (int p = 0; p < pieces; ++p) {
            const bool zeros = random() % 2 == 0;
            const uint64_t length = kLengths[random() % (sizeof(kLengths) / sizeof(kLengths[0]))];
            map.Append(zeros, length);
            model.insert(model.end(), length, zeros);
        }
        map.Finish();
        ASSERT_EQ(model.size(), map.Size());
        ExpectReadsAsModel(map, model, random);
    }
}

TEST(ZeroSectorMapTest, LongStretchesCostWordsAndMixesABitASector) {
    ZeroSectorMap stretches;
    const uint64_t kTebibyte = uint64_t{1} << 31;  // in 512-byte sectors
    stretches.Append(true, kTebibyte);
    stretches.Append(false, kTebibyte + 5);
    stretches.Append(true, 3);
    stretches.Finish();
    EXPECT_LE(stretches.MemoryBytes(), 64u);
    ZeroSectorMap::Reader reader(stretches);
    bool zeros = false;
    EXPECT_EQ(kTebibyte, reader.Next(~uint64_t{0}, &zeros));
    EXPECT_TRUE(zeros);
    EXPECT_EQ(kTebibyte + 5, reader.Next(~uint64_t{0}, &zeros));
    EXPECT_FALSE(zeros);
    EXPECT_EQ(3u, reader.Next(~uint64_t{0}, &zeros));
    EXPECT_TRUE(zeros);

    // Sectors alternating: every block is a mask of its own.
    ZeroSectorMap mixed;
    const size_t kSectors = 64 * 4096;
    for (size_t i = 0; i < kSectors; ++i)
        mixed.Append(i % 2 == 0, 1);
    mixed.Finish();
    EXPECT_LE(mixed.MemoryBytes(), 2 * kSectors / 8 + 64);
    std::vector<bool> model(kSectors);
    for (size_t i = 0; i < kSectors; ++i)
        model[i] = i % 2 == 0;
    std::mt19937 random(11);
    ExpectReadsAsModel(mixed, model, random);
}

}  // namespace
