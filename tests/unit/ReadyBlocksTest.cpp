#include "common/ReadyBlocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace {

const size_t kBlockBytes = 64 * 1024;

// Blocks from the heap instead of the system, counted; each comes filled
// with zeros, as page memory does.
struct FakePages {
    std::mutex mutex;
    std::set<void*> live;
    size_t mapped = 0;
    size_t unmapped = 0;
    size_t limit = SIZE_MAX;  // maps that succeed before the "system" runs out
};
FakePages g_pages;

void* FakeMap(size_t bytes) {
    std::lock_guard<std::mutex> lock(g_pages.mutex);
    EXPECT_EQ(kBlockBytes, bytes);
    if (g_pages.mapped == g_pages.limit)
        return nullptr;
    void* block = std::calloc(1, bytes);
    g_pages.live.insert(block);
    ++g_pages.mapped;
    return block;
}

void FakeUnmap(void* block, size_t bytes) {
    std::lock_guard<std::mutex> lock(g_pages.mutex);
    EXPECT_EQ(kBlockBytes, bytes);
    EXPECT_EQ(1u, g_pages.live.erase(block)) << "unmapped twice or never mapped";
    ++g_pages.unmapped;
    std::free(block);
}

size_t Mapped() {
    std::lock_guard<std::mutex> lock(g_pages.mutex);
    return g_pages.mapped;
}

class ReadyBlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> lock(g_pages.mutex);
        g_pages.mapped = g_pages.unmapped = 0;
        g_pages.limit = SIZE_MAX;
    }
    void TearDown() override {
        for (void* block : taken_)
            FakeUnmap(block, kBlockBytes);
        EXPECT_TRUE(g_pages.live.empty());
    }
    // Asks until a block comes ready (the helper is a thread: a few asks
    // may find none yet), for at most ten seconds.
    void* TakeReady(ReadyBlocks& blocks) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (void* block = blocks.Take()) {
                taken_.insert(block);
                return block;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }
    std::set<void*> taken_;
};

bool AllZero(const void* block) {
    const char* bytes = static_cast<const char*>(block);
    for (size_t i = 0; i < kBlockBytes; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Blocks come zero-filled and each once; the helper never holds more than
// its limit beyond what was taken, and every block it made is either taken
// or returned when it stops.
TEST_F(ReadyBlocksTest, BlocksComeZeroFilledOnceAndNoneIsLost) {
    {
        ReadyBlocks blocks(kBlockBytes, FakeMap, FakeUnmap);
        for (int i = 0; i < 40; ++i) {
            size_t before = taken_.size();
            void* block = TakeReady(blocks);
            ASSERT_NE(nullptr, block);
            ASSERT_EQ(before + 1, taken_.size()) << "a block handed out twice";
            ASSERT_TRUE(AllZero(block));
            std::memset(block, 0xAB, kBlockBytes);  // the taker owns it now
            ASSERT_LE(Mapped(), taken_.size() + ReadyBlocks::kMaxReady);
        }
        // Asks the helper answers late still count towards how many it
        // keeps ready, so it ends up with some.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_GT(Mapped(), taken_.size());
    }
    std::lock_guard<std::mutex> lock(g_pages.mutex);
    EXPECT_EQ(g_pages.mapped, taken_.size() + g_pages.unmapped);
}

// Nothing is mapped until the first block is asked for.
TEST_F(ReadyBlocksTest, NothingIsMadeBeforeTheFirstAsk) {
    ReadyBlocks blocks(kBlockBytes, FakeMap, FakeUnmap);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0u, Mapped());
    EXPECT_NE(nullptr, TakeReady(blocks));
}

// When the system has no more memory the helper stops making blocks; asks
// then find none (the caller maps its own and fails there), and stopping
// still works.
TEST_F(ReadyBlocksTest, HelperStopsWhenTheSystemHasNoMore) {
    g_pages.limit = 3;
    ReadyBlocks blocks(kBlockBytes, FakeMap, FakeUnmap);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(nullptr, TakeReady(blocks)) << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(nullptr, blocks.Take());
    EXPECT_EQ(3u, Mapped());
}

}  // namespace
