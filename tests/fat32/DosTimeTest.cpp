#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fat32/DosTime.h"
#include "engine/fat32/LocalTime.h"

#ifndef _WIN32
#include "tests/support/TimeZoneScope.h"
#endif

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

// FAT directory fields read back: the calendar is checked, the creation
// time's 10 ms count adds seconds and milliseconds, and every valid field
// encodes again to itself.
TEST(DosTimeTest, DirectoryFieldsReadBackOnlyWhenTheyNameAMoment) {
    const struct {
        const char* why;
        uint16_t date, time;
        uint8_t tenMs;
        bool valid;
        LocalTimeParts local;
    } kCases[] = {
        {"first DOS moment", 0x0021, 0x0000, 0, true, {1980, 1, 1, 0, 0, 0, 0}},
        {"last, with 1.99 s of creation time", 0xFF9F, 0xBF7D, 199, true, {2107, 12, 31, 23, 59, 59, 990}},
        {"odd second from the 10 ms count", 0x3A8F, 0x645A, 105, true, {2009, 4, 15, 12, 34, 53, 50}},
        {"29 February of a leap year", 0x285D, 0x0000, 0, true, {2000, 2, 29, 0, 0, 0, 0}},
        {"29 February 2100 (no leap year)", 0xF05D, 0x0000, 0, false, {}},
        {"all zeros: a time not kept", 0x0000, 0x0000, 0, false, {}},
        {"month 13", 0x01A1, 0x0000, 0, false, {}},
        {"day 0", 0x0020, 0x0000, 0, false, {}},
        {"31 April", 0x009F, 0x0000, 0, false, {}},
        {"hour 24", 0x0021, 0xC000, 0, false, {}},
        {"minute 60", 0x0021, 0x0780, 0, false, {}},
        {"second 60", 0x0021, 0x001E, 0, false, {}},
        {"10 ms count 200", 0x0021, 0x0000, 200, false, {}},
    };
    for (const auto& c : kCases) {
        LocalTimeParts local = {-1, -1, -1, -1, -1, -1, -1};
        EXPECT_EQ(c.valid, LocalPartsFromDos(c.date, c.time, c.tenMs, &local)) << c.why;
        if (!c.valid) {
            EXPECT_EQ(-1, local.year) << c.why << ": left untouched";
            continue;
        }
        EXPECT_EQ(c.local.year, local.year) << c.why;
        EXPECT_EQ(c.local.month, local.month) << c.why;
        EXPECT_EQ(c.local.day, local.day) << c.why;
        EXPECT_EQ(c.local.hour, local.hour) << c.why;
        EXPECT_EQ(c.local.minute, local.minute) << c.why;
        EXPECT_EQ(c.local.second, local.second) << c.why;
        EXPECT_EQ(c.local.milliseconds, local.milliseconds) << c.why;
        const DosDateTime again = DosDateTimeFromLocal(local);
        EXPECT_EQ(c.date, again.date) << c.why;
        EXPECT_EQ(c.time, again.time) << c.why;
    }
}

#ifndef _WIN32
// Local times are broken down a minute at a time; whatever the zone, each
// must equal what the system's own localtime_r says, in whatever order the
// moments come: seconds of one minute, the minutes around an offset change,
// a minute seen again after another, and zones whose minutes do not start at
// second 0 (an offset with seconds, leap seconds counted). The kept minute
// does not follow a change of zone (the program never changes its zone while
// it runs), so each zone's first moment here lies in another minute than the
// moment before it.
TEST(DosTimeTest, LocalTimeIsTheSystemsAroundOffsetChanges) {
    const int64_t kDstStart2026 = 1772953200;  // 2026-03-08 07:00:00 UTC, 02:00 EST
    const int64_t kDstEnd2026 = 1793512800;    // 2026-11-01 06:00:00 UTC, 02:00 EDT
    const std::vector<int64_t> kEst = {
        kDstStart2026 - 61, kDstStart2026 - 1, kDstStart2026 - 59, kDstStart2026, kDstStart2026 + 59,
        kDstStart2026 - 1, kDstStart2026 + 1, kDstEnd2026 - 1, kDstEnd2026, kDstEnd2026 + 3599,
        kDstEnd2026 + 3600, 0, 59, 60, -1, -61, 4102444799,
    };
    const struct {
        const char* zone;
        std::vector<int64_t> moments;
    } kZones[] = {
        {"EST5EDT", kEst},
        {"NPT-5:45", {1247661287, 1247661288, 1247661300, 1247661299}},
        {"Africa/Monrovia", {40000000, 40000001, 40000019, 40000020, 40000049, 40000050, 63072000}},
        {"right/UTC", {1483228799, 1483228800, 1483228826, 1483228827, 1500000000, 1500000001}},
    };
    for (const auto& z : kZones) {
        TimeZoneScope scope(z.zone);
        for (int64_t moment : z.moments) {
            SCOPED_TRACE(testing::Message() << z.zone << " at " << moment);
            const time_t seconds = static_cast<time_t>(moment);
            struct tm expected;
            ASSERT_NE(nullptr, localtime_r(&seconds, &expected));
            LocalTimeParts parts;
            ASSERT_TRUE(FileTimeToLocalParts(FileTimeOfUnix(moment) + 1234567, &parts));
            EXPECT_EQ(expected.tm_year + 1900, parts.year);
            EXPECT_EQ(expected.tm_mon + 1, parts.month);
            EXPECT_EQ(expected.tm_mday, parts.day);
            EXPECT_EQ(expected.tm_hour, parts.hour);
            EXPECT_EQ(expected.tm_min, parts.minute);
            EXPECT_EQ(expected.tm_sec, parts.second);
            EXPECT_EQ(123, parts.milliseconds);
        }
    }
}

// A local time made a FILETIME gives the moment back, in zones with summer
// time, a half-hour one and none; a moment in the hour a change repeats
// comes back as one of the two moments with that local time.
TEST(DosTimeTest, LocalTimesGoBackToTheirMoment) {
    const struct {
        const char* zone;
        std::vector<int64_t> moments;
    } kZones[] = {
        {"UTC", {315532800, 1247661287, 4354819198}},
        {"EST5EDT", {1772953140, 1772953200, 1793509260, 1793512860, 1793516400, 946684799}},
        {"Europe/Berlin", {1711846740, 1711846800, 1729990740, 1729994400, 1000000000}},
        {"Australia/Lord_Howe", {1712414400, 1712416200, 1728143940, 1728144000}},
    };
    for (const auto& z : kZones) {
        TimeZoneScope scope(z.zone);
        for (int64_t moment : z.moments) {
            SCOPED_TRACE(testing::Message() << z.zone << " at " << moment);
            const uint64_t fileTime = FileTimeOfUnix(moment) + 4560000;  // .456 s
            LocalTimeParts local;
            ASSERT_TRUE(FileTimeToLocalParts(fileTime, &local));
            uint64_t back = 0;
            ASSERT_TRUE(LocalPartsToFileTime(local, &back));
            if (back != fileTime) {
                LocalTimeParts other;
                ASSERT_TRUE(FileTimeToLocalParts(back, &other));
                EXPECT_EQ(local.hour, other.hour) << "a repeated hour may come back as its twin only";
                EXPECT_EQ(local.minute, other.minute);
                const int64_t apart = static_cast<int64_t>(back > fileTime ? back - fileTime : fileTime - back);
                // Summer time is an hour, Lord Howe's half an hour.
                EXPECT_TRUE(apart == int64_t{3600} * kTicksPerSecond || apart == int64_t{1800} * kTicksPerSecond)
                    << apart;
            }
        }
    }
}
#endif

}  // namespace
