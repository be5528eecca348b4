#include <gtest/gtest.h>

#include "engine/fat32/DosTime.h"

namespace {

const uint64_t kTicksPerSecond = 10000000;
const uint64_t kSecondsFrom1601To1970 = 11644473600ULL;

uint64_t FileTimeOfUnix(int64_t seconds) {
    return (static_cast<uint64_t>(seconds) + kSecondsFrom1601To1970) * kTicksPerSecond;
}

TEST(DosTimeTest, LocalTimesAndTheRangeEnds) {
    const struct {
        const char* why;
        LocalTimeParts local;
        uint16_t date, time;
    } kCases[] = {
        {"first DOS second", {1980, 1, 1, 0, 0, 0, 0}, 0x0021, 0x0000},
        {"one second earlier clamps up", {1979, 12, 31, 23, 59, 59, 999}, 0x0021, 0x0000},
        {"the year 1601", {1601, 1, 1, 0, 0, 0, 0}, 0x0021, 0x0000},
        {"odd seconds round down", {2009, 7, 15, 14, 30, 45, 123}, 0x3AEF, 0x73D6},
        {"last DOS time", {2107, 12, 31, 23, 59, 58, 0}, 0xFF9F, 0xBF7D},
        {"last second of 2107", {2107, 12, 31, 23, 59, 59, 999}, 0xFF9F, 0xBF7D},
        {"2108 clamps down", {2108, 1, 1, 0, 0, 0, 0}, 0xFF9F, 0xBF7D},
        {"far future", {30828, 9, 14, 2, 48, 5, 0}, 0xFF9F, 0xBF7D},
        {"a reported leap second", {2016, 12, 31, 23, 59, 60, 0}, 0x499F, 0xBF7D},
    };
    for (const auto& c : kCases) {
        DosDateTime dos = DosDateTimeFromLocal(c.local);
        EXPECT_EQ(c.date, dos.date) << c.why;
        EXPECT_EQ(c.time, dos.time) << c.why;
    }
}

TEST(DosTimeTest, NtfsTimeStampsAreClamped) {
    const struct {
        const char* why;
        uint64_t fileTime;
        DosDateTime expected;
    } kCases[] = {
        {"zero, the year 1601", 0, kDosTimeMin},
        {"1970", FileTimeOfUnix(0), kDosTimeMin},
        {"the year 2200", FileTimeOfUnix(7258118400LL), kDosTimeMax},
        {"largest FILETIME", ~0ULL, kDosTimeMax},
        {"largest positive FILETIME", 0x7FFFFFFFFFFFFFFFULL, kDosTimeMax},
    };
    for (const auto& c : kCases) {
        DosDateTime dos = DosDateTimeFromFileTime(c.fileTime);
        EXPECT_EQ(c.expected.date, dos.date) << c.why;
        EXPECT_EQ(c.expected.time, dos.time) << c.why;
    }
}

// Time zones shift hours and minutes, never the month of a mid-month noon or
// the seconds.
TEST(DosTimeTest, InRangeTimeUsesLocalFields) {
    // 2009-07-15 12:34:47.5 UTC
    DosDateTime dos = DosDateTimeFromFileTime(FileTimeOfUnix(1247661287) + kTicksPerSecond / 2);
    EXPECT_EQ(2009 - 1980, dos.date >> 9);
    EXPECT_EQ(7, (dos.date >> 5) & 0x0F);
    EXPECT_EQ(47 / 2, dos.time & 0x1F);
}

}  // namespace
