#pragma once
// The platform's local time: the clock now, the local time of an NTFS time
// stamp (a FILETIME: 100-nanosecond units since 1601-01-01 UTC), and back.
#include <cstdint>

struct LocalTimeParts {
    int year;          // e.g. 2009
    int month;         // 1-12
    int day;           // 1-31
    int hour;          // 0-23
    int minute;        // 0-59
    int second;        // 0-59 (60 only for a leap second some systems report)
    int milliseconds;  // 0-999
};

// The local date and time at this moment.
LocalTimeParts CurrentLocalTime();

// The local date and time of a FILETIME. When the local conversion fails the
// UTC value is used; false only when not even that can be broken down.
bool FileTimeToLocalParts(uint64_t fileTime, LocalTimeParts* out);

// The FILETIME of a local date and time, the inverse of FileTimeToLocalParts
// with the same rules of the zone (on Windows the offset in force now); a
// local time that a change of offset repeats or skips is read as the system
// reads it. False when the system cannot convert it or the moment lies
// before 1601.
bool LocalPartsToFileTime(const LocalTimeParts& local, uint64_t* fileTime);
