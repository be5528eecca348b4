#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/volume/WholeSectors.h"

namespace {

// A disk of 4096-byte sectors in memory that takes only whole ones, as a
// 4K disk does on Windows and past the page cache on Linux.
struct FourKDisk {
    static const uint32_t kRatio = 8;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64 * 4096);
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    bool failReads = false;

    RawSectorTransfer Raw() {
        return [this](TransferDirection direction, void* buffer, uint64_t first, uint64_t count) {
            calls.emplace_back(first, count);
            if (first % kRatio != 0 || count % kRatio != 0 || (first + count) * 512 > bytes.size())
                return false;
            if (direction == TransferDirection::kRead) {
                if (failReads)
                    return false;
                std::memcpy(buffer, bytes.data() + first * 512, count * 512);
            } else {
                std::memcpy(bytes.data() + first * 512, buffer, count * 512);
            }
            return true;
        };
    }
};

TEST(WholeSectorsTest, PartsOfSectorsAreReadAndWrittenWhole) {
    const struct {
        const char* why;
        uint64_t first;
        uint32_t count;
        size_t rawCalls;  // of a write: the read of the touched sectors, then their write
    } kCases[] = {
        {"one 512-byte sector at the start of a 4K sector", 0, 1, 2},
        {"the last 512 bytes of a 4K sector (the locator's place)", 15, 1, 2},
        {"across a boundary", 6, 4, 2},
        {"inside, then two whole sectors, then inside", 3, 20, 2},
        {"whole 4K sectors go as they are", 16, 16, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        FourKDisk disk;
        for (size_t i = 0; i < disk.bytes.size(); ++i)
            disk.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        const std::vector<uint8_t> before = disk.bytes;
        std::vector<uint8_t> written(size_t{c.count} * 512, 0xA5);
        ASSERT_TRUE(TransferWholeSectors(4096, TransferDirection::kWrite, written.data(), c.first, c.count,
                                         disk.Raw()));
        EXPECT_EQ(c.rawCalls, disk.calls.size());
        for (size_t i = 0; i < disk.bytes.size(); ++i) {
            const bool inside = i >= c.first * 512 && i < (c.first + c.count) * 512;
            ASSERT_EQ(inside ? 0xA5 : before[i], disk.bytes[i]) << "byte " << i;
        }
        std::vector<uint8_t> read(size_t{c.count} * 512, 0);
        ASSERT_TRUE(
            TransferWholeSectors(4096, TransferDirection::kRead, read.data(), c.first, c.count, disk.Raw()));
        EXPECT_EQ(written, read);
    }
}

TEST(WholeSectorsTest, FailuresAndSmallSectors) {
    FourKDisk disk;
    std::vector<uint8_t> buffer(512, 1);
    disk.failReads = true;
    EXPECT_FALSE(TransferWholeSectors(4096, TransferDirection::kWrite, buffer.data(), 3, 1, disk.Raw()))
        << "a write whose sector cannot be read first is not made";
    EXPECT_EQ(1u, disk.calls.size());
    EXPECT_EQ(std::vector<uint8_t>(disk.bytes.size(), 0), disk.bytes);
    EXPECT_FALSE(TransferWholeSectors(4096, TransferDirection::kRead, buffer.data(), 64 * 8, 1, disk.Raw()))
        << "past the end";

    // With 512-byte sectors every call goes through as it is.
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    auto raw = [&calls](TransferDirection, void*, uint64_t first, uint64_t count) {
        calls.emplace_back(first, count);
        return true;
    };
    EXPECT_TRUE(TransferWholeSectors(512, TransferDirection::kWrite, buffer.data(), 3, 1, raw));
    EXPECT_EQ((std::vector<std::pair<uint64_t, uint64_t>>{{3, 1}}), calls);
}

}  // namespace
