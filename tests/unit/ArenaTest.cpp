#include "common/Arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/PageMemory.h"

namespace {

struct Piece {
    uint8_t* bytes;
    size_t size;
    uint8_t mark;
};

bool AllEqual(const uint8_t* bytes, size_t size, uint8_t value) {
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}

// Objects of many sizes and alignments, across several blocks and with
// block-sized objects among them: each comes zero-filled and aligned, and
// none overlaps another (each keeps the mark written into it).
TEST(ArenaTest, ObjectsAreZeroFilledAlignedAndApart) {
    Arena arena;
    std::vector<Piece> pieces;
    const size_t small[] = {1, 7, 16, 33, 250, 1024, 4096};
    const size_t large[] = {600 * 1024, 3 * 1024 * 1024};
    const size_t alignments[] = {1, 2, 4, 8, 16, 64};
    for (int round = 0; round < 4000; ++round) {
        const size_t size = round % 500 == 499 ? large[round / 500 % 2] : small[round % 7];
        const size_t alignment = alignments[round % 6];
        uint8_t* bytes = static_cast<uint8_t*>(arena.Allocate(size, alignment));
        ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(bytes) % alignment) << round;
        ASSERT_TRUE(AllEqual(bytes, size, 0)) << round;
        const uint8_t mark = static_cast<uint8_t>(round % 251 + 1);
        std::fill(bytes, bytes + size, mark);
        pieces.push_back({bytes, size, mark});
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_TRUE(AllEqual(pieces[i].bytes, pieces[i].size, pieces[i].mark)) << i;
}

TEST(ArenaTest, CopiesAndObjects) {
    Arena arena;
    const uint16_t text[] = {'a', 'b', 'c'};
    const uint16_t* copy = arena.Copy(text, 3);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(text, copy);
    EXPECT_EQ(std::vector<uint16_t>(text, text + 3), std::vector<uint16_t>(copy, copy + 3));
    EXPECT_EQ(nullptr, arena.Copy(text, 0));

    struct Pair {
        uint64_t first = 5;
        uint32_t second = 7;
    };
    Pair* pair = arena.New<Pair>();
    EXPECT_EQ(5u, pair->first);
    EXPECT_EQ(7u, pair->second);
    EXPECT_THROW(arena.Copy(text, SIZE_MAX / 2 + 1), std::bad_alloc);
}

TEST(PageMemoryTest, BufferIsZeroFilledAndReplaced) {
    PageBuffer buffer;
    EXPECT_EQ(nullptr, buffer.Get());
    for (size_t bytes : {size_t{1}, size_t{5} << 20}) {
        uint8_t* memory = static_cast<uint8_t*>(buffer.Allocate(bytes));
        ASSERT_EQ(memory, buffer.Get());
        // Transfer buffers rely on it for writes past the system's cache.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(memory) % 4096);
        EXPECT_TRUE(AllEqual(memory, bytes, 0));
        std::fill(memory, memory + bytes, 0xAB);
    }
    EXPECT_GE(PageMemoryRoundUp(1), size_t{4096});
    EXPECT_EQ(0u, PageMemoryRoundUp(SIZE_MAX));
    buffer.Reset();
    EXPECT_EQ(nullptr, buffer.Get());
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build must still see a read past an object in the arena,
// as it would past one from new: names and resident bytes live here.
TEST(ArenaDeathTest, ReadPastAnObjectIsReported) {
    Arena arena;
    volatile uint8_t* bytes = static_cast<uint8_t*>(arena.Allocate(24, 8));
    arena.Allocate(24, 8);
    EXPECT_DEATH((void)bytes[24], "use-after-poison");
}
#endif

}  // namespace
