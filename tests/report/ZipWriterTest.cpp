/*
 * Checks two rules of ZipWriter without writing an archive: which names are stored instead of
 * deflated, and how times outside 1970 to 2037 are moved into that range.
 */
#include <gtest/gtest.h>

#include "report/ZipWriter.h"

namespace {

// Case is ignored and only the last extension counts, so e.tar.gz is stored. A bare "z" or "gz"
// has no dot and is deflated.
TEST(ZipNames, ArchivesAreStoredEverythingElseDeflated) {
    const struct {
        const char* name;
        bool stored;
    } kCases[] = {
        {"old.Z", true},      {"report.ZIP", true}, {"a.zoo", true},   {"b.arc", true},
        {"c.LZH", true},      {"d.arj", true},      {"e.tar.gz", true}, {"f.tgz", true},
        {"log.log", false},   {"dump0.dmp", false}, {"z", false},       {"gz", false},
        {"archive.zipx", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(IsStoredZipName(c.name), c.stored) << c.name;
}

// Only the year changes: 2147483648 less 365 days is 2115947648. 2037 has no 29 February, so that
// day runs on to 1 March.
TEST(ZipTimes, YearsOutside1970To2037AreClampedKeepingTheRest) {
    const struct {
        const char* why;
        int64_t seconds;
        int64_t clamped;
    } kCases[] = {
        {"2001-02-03 04:05:06 stays", 981173106, 981173106},
        {"2037-12-31 23:59:59 stays", 2145916799, 2145916799},
        {"2038-01-19 03:14:08 becomes 2037-01-19 03:14:08", 2147483648, 2115947648},
        {"2050-06-01 12:00:00 becomes 2037-06-01 12:00:00", 2537697600, 2127470400},
        {"2040-02-29 00:00:00 becomes 2037-03-01", 2214086400, 2119478400},
        {"1965-03-04 05:06:07 becomes 1970-03-04 05:06:07", -152391233, 5375167},
        {"1601-01-01 (FILETIME zero) becomes 1970-01-01", -11644473600, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ClampUnixTimeYear(c.seconds), c.clamped) << c.why;
}

}  // namespace
