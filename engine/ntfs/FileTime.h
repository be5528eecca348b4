#pragma once
#include <cstdint>

// NTFS times are FILETIMEs in UTC (100 ns units since 1601). Converts one to
// the local time zone; where the conversion fails the UTC value is returned.
uint64_t FileTimeToLocal(uint64_t utc);
