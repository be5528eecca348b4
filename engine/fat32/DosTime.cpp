#include "engine/fat32/DosTime.h"

namespace {

const int kFirstDosYear = 1980;
const int kLastDosYear = 2107;
// 1980-01-01 00:00 UTC as a FILETIME: which end of the range a time stamp
// lies beyond when the system cannot even break it down.
const uint64_t kFileTime1980 = 119600064000000000ULL;

}  // namespace

DosDateTime DosDateTimeFromLocal(const LocalTimeParts& local) {
    if (local.year < kFirstDosYear)
        return kDosTimeMin;
    if (local.year > kLastDosYear)
        return kDosTimeMax;
    int second = local.second > 59 ? 59 : local.second;  // a reported leap second
    DosDateTime dos;
    dos.date = static_cast<uint16_t>(((local.year - kFirstDosYear) << 9) | (local.month << 5) |
                                     local.day);
    dos.time = static_cast<uint16_t>((local.hour << 11) | (local.minute << 5) | (second / 2));
    return dos;
}

DosDateTime DosDateTimeFromFileTime(uint64_t fileTime) {
    LocalTimeParts local;
    if (!FileTimeToLocalParts(fileTime, &local))
        return fileTime < kFileTime1980 ? kDosTimeMin : kDosTimeMax;
    return DosDateTimeFromLocal(local);
}

bool LocalPartsFromDos(uint16_t date, uint16_t time, uint8_t tenMs, LocalTimeParts* out) {
    static const int kDaysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    LocalTimeParts local;
    local.year = kFirstDosYear + (date >> 9);
    local.month = (date >> 5) & 0x0F;
    local.day = date & 0x1F;
    local.hour = time >> 11;
    local.minute = (time >> 5) & 0x3F;
    local.second = (time & 0x1F) * 2 + tenMs / 100;
    local.milliseconds = (tenMs % 100) * 10;
    const bool leap = local.year % 4 == 0 && (local.year % 100 != 0 || local.year % 400 == 0);
    if (local.month < 1 || local.month > 12 || local.day < 1 || local.day > kDaysInMonth[local.month - 1] ||
        (local.month == 2 && local.day == 29 && !leap) || local.hour > 23 || local.minute > 59 ||
        (time & 0x1F) > 29 || tenMs > 199)
        return false;
    *out = local;
    return true;
}
