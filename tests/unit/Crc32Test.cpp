#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/Crc32.h"

namespace {

// The plain bit-at-a-time definition (reflected, polynomial 0xEDB88320), to
// hold the table-driven one to.
uint32_t BitwiseCrc32(const uint8_t* p, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

TEST(Crc32Test, KnownValues) {
    EXPECT_EQ(0xCBF43926u, Crc32("123456789", 9));  // the standard check value
    EXPECT_EQ(0u, Crc32("", 0));
    const std::vector<uint8_t> zeros(512, 0);
    EXPECT_EQ(BitwiseCrc32(zeros.data(), zeros.size()), Crc32(zeros.data(), zeros.size()));
}

// Every length around the eight-byte steps and the folded 16- and 64-byte
// ones (where the processor folds, the tail past the last 16 bytes is
// zlib's), from every alignment, and in pieces continued through
// `previous`, gives the definition's value.
TEST(Crc32Test, MatchesTheDefinitionAtEveryLengthAndSplit) {
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(4096 + 16);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 191u, 512u,
                              1000u, 4095u, 4096u}) {
            const uint8_t* p = bytes.data() + offset;
            const uint32_t expected = BitwiseCrc32(p, length);
            EXPECT_EQ(expected, Crc32(p, length)) << offset << "+" << length;
            const size_t split = length / 3;
            EXPECT_EQ(expected, Crc32(p + split, length - split, Crc32(p, split))) << offset << "+" << length;
        }
    }
}

// The checksum of two pieces, made from theirs alone.
TEST(Crc32Test, ShiftJoinsTheChecksumsOfTwoPieces) {
    std::mt19937 random(11);
    std::vector<uint8_t> bytes(3000);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    for (size_t split : {0u, 1u, 512u, 1000u, 2999u, 3000u}) {
        const uint32_t first = Crc32(bytes.data(), split);
        const uint32_t second = Crc32(bytes.data() + split, bytes.size() - split);
        EXPECT_EQ(Crc32(bytes.data(), bytes.size()), Crc32Shift(bytes.size() - split).Apply(first) ^ second) << split;
    }
}

}  // namespace
