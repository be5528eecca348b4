#pragma once
// DOS date and time as FAT directory entries hold them: local time, two-second
// resolution, years 1980 to 2107.
#include <cstdint>

#include "engine/fat32/LocalTime.h"

struct DosDateTime {
    uint16_t date;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
    uint16_t time;  // bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
};

const DosDateTime kDosTimeMin = {0x0021, 0x0000};  // 1980-01-01 00:00:00
const DosDateTime kDosTimeMax = {0xFF9F, 0xBF7D};  // 2107-12-31 23:59:58

// A local time outside the DOS range becomes the nearest end of the range;
// odd seconds round down, as FileTimeToDosDateTime does.
DosDateTime DosDateTimeFromLocal(const LocalTimeParts& local);

// An NTFS time stamp (UTC FILETIME) in local DOS form, clamped to the range.
DosDateTime DosDateTimeFromFileTime(uint64_t fileTime);

// A FAT directory entry's date and time read back: tenMs is the creation
// time's count of 10 ms (0 to 199) beyond its two-second step, 0 for the
// others. False for fields that name no moment of the calendar (month 0 or
// 13, 30 February, hour 24, second 60 and the like): systems write such
// fields, most often all zeros for a time they did not keep.
bool LocalPartsFromDos(uint16_t date, uint16_t time, uint8_t tenMs, LocalTimeParts* out);
