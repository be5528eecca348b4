// FAT32 times (local, DOS fields) as NTFS FILETIMEs (UTC), read in a fixed
// zone: the range's ends, creation's 10 ms steps, access dates, and fields
// that name no moment falling back as documented.
#include <gtest/gtest.h>

#include "engine/convert/fat32_to_ntfs/FatTimes.h"
#include "tests/support/TimeZoneScope.h"

namespace {

uint16_t Date(int year, int month, int day) { return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day); }
uint16_t Time(int hour, int minute, int second) { return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2); }
// A FILETIME from seconds since 1970 (UTC) and milliseconds.
uint64_t FileTime(int64_t unixSeconds, int milliseconds = 0) {
    return static_cast<uint64_t>(unixSeconds + 11644473600LL) * 10000000 + static_cast<uint64_t>(milliseconds) * 10000;
}

const int64_t k1980 = 315532800;            // 1980-01-01 00:00:00 UTC
const int64_t k2107End = 4354819198;        // 2107-12-31 23:59:58 UTC
const int64_t k20200505 = 1588636800;       // 2020-05-05 00:00:00 UTC
const int64_t k20200505At = 1588682096;     // 2020-05-05 12:34:56 UTC
const int64_t k20000229At = 951830098;      // 2000-02-29 13:14:58 UTC

TEST(FatToNtfsTimesTest, LocalDosFieldsBecomeUtcFileTimes) {
    const uint16_t may5 = Date(2020, 5, 5), noon = Time(12, 34, 56);
    const struct {
        const char* why;
        const char* zone;
        FatEntryTimes dos;  // createTenths, createTime, createDate, accessDate, writeTime, writeDate
        uint64_t creation, modification, access;
        uint32_t fellBack;
    } kCases[] = {
        {"the first DOS moment", "UTC", {0, 0, Date(1980, 1, 1), Date(1980, 1, 1), 0, Date(1980, 1, 1)},
         FileTime(k1980), FileTime(k1980), FileTime(k1980), 0},
        {"the last DOS moment", "UTC",
         {198, Time(23, 59, 58), Date(2107, 12, 31), Date(2107, 12, 31), Time(23, 59, 58), Date(2107, 12, 31)},
         FileTime(k2107End + 1, 980), FileTime(k2107End), FileTime(k2107End - 86398), 0},
        {"creation's odd second from its tenths", "UTC", {100, noon, may5, may5, noon, may5},
         FileTime(k20200505At + 1), FileTime(k20200505At), FileTime(k20200505), 0},
        {"tenths up to 199", "UTC", {199, noon, may5, may5, noon, may5}, FileTime(k20200505At + 1, 990),
         FileTime(k20200505At), FileTime(k20200505), 0},
        {"10 ms steps", "UTC", {5, noon, may5, may5, noon, may5}, FileTime(k20200505At, 50),
         FileTime(k20200505At), FileTime(k20200505), 0},
        {"29 February of a leap year", "UTC", {0, Time(13, 14, 58), Date(2000, 2, 29), Date(2000, 2, 29),
                                               Time(13, 14, 58), Date(2000, 2, 29)},
         FileTime(k20000229At), FileTime(k20000229At), FileTime(k20000229At - 47698), 0},
        {"summer time in Berlin is UTC+2", "Europe/Berlin", {0, noon, may5, may5, noon, may5},
         FileTime(k20200505At - 7200), FileTime(k20200505At - 7200), FileTime(k20200505 - 7200), 0},
        {"creation and access left zero (mtools)", "UTC", {0, 0, 0, 0, noon, may5}, FileTime(k20200505At),
         FileTime(k20200505At), FileTime(k20200505At), kCreationFellBack | kAccessFellBack},
        {"tenths of 200", "UTC", {200, noon, may5, may5, noon, may5}, FileTime(k20200505At),
         FileTime(k20200505At), FileTime(k20200505), kCreationFellBack},
        {"29 February of 2001", "UTC", {0, noon, Date(2001, 2, 29), may5, noon, may5}, FileTime(k20200505At),
         FileTime(k20200505At), FileTime(k20200505), kCreationFellBack},
        {"access in month 13", "UTC", {0, noon, may5, Date(2020, 13, 5), noon, may5}, FileTime(k20200505At),
         FileTime(k20200505At), FileTime(k20200505At), kAccessFellBack},
        {"modification at hour 24", "UTC", {0, noon, may5, may5, Time(24, 0, 0), may5}, FileTime(k20200505At),
         FileTime(k1980), FileTime(k20200505), kModificationFellBack},
        {"modification with 60 seconds", "UTC", {0, noon, may5, may5, Time(12, 0, 60), may5},
         FileTime(k20200505At), FileTime(k1980), FileTime(k20200505), kModificationFellBack},
        {"every field zero", "UTC", {0, 0, 0, 0, 0, 0}, FileTime(k1980), FileTime(k1980), FileTime(k1980),
         kCreationFellBack | kAccessFellBack | kModificationFellBack},
        {"every field zero, 1980 read in New York", "America/New_York", {0, 0, 0, 0, 0, 0},
         FileTime(k1980 + 5 * 3600), FileTime(k1980 + 5 * 3600), FileTime(k1980 + 5 * 3600),
         kCreationFellBack | kAccessFellBack | kModificationFellBack},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        TimeZoneScope zone(c.zone);
        ntfs::WriteTimes times;
        EXPECT_EQ(c.fellBack, NtfsTimesOf(c.dos, &times));
        EXPECT_EQ(c.creation, times.creation);
        EXPECT_EQ(c.modification, times.modification);
        EXPECT_EQ(c.modification, times.mftChange);
        EXPECT_EQ(c.access, times.access);
    }
}

}  // namespace
