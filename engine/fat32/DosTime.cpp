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
