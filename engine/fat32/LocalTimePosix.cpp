#include "engine/fat32/LocalTime.h"

#include <sys/time.h>
#include <time.h>

namespace {

const uint64_t kTicksPerSecond = 10000000;
const int64_t kSecondsFrom1601To1970 = 11644473600LL;

LocalTimeParts FromTm(const struct tm& tm, int milliseconds) {
    LocalTimeParts parts;
    parts.year = tm.tm_year + 1900;
    parts.month = tm.tm_mon + 1;
    parts.day = tm.tm_mday;
    parts.hour = tm.tm_hour;
    parts.minute = tm.tm_min;
    parts.second = tm.tm_sec;
    parts.milliseconds = milliseconds;
    return parts;
}

}  // namespace

LocalTimeParts CurrentLocalTime() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    time_t seconds = now.tv_sec;
    struct tm tm;
    if (!localtime_r(&seconds, &tm))
        gmtime_r(&seconds, &tm);
    return FromTm(tm, static_cast<int>(now.tv_usec / 1000));
}

bool FileTimeToLocalParts(uint64_t fileTime, LocalTimeParts* out) {
    // Every FILETIME fits time_t as seconds: 2^64 ticks are about 58 000 years.
    time_t seconds = static_cast<time_t>(static_cast<int64_t>(fileTime / kTicksPerSecond) -
                                         kSecondsFrom1601To1970);
    int milliseconds = static_cast<int>((fileTime % kTicksPerSecond) / 10000);
    struct tm tm;
    if (!localtime_r(&seconds, &tm) && !gmtime_r(&seconds, &tm))
        return false;
    *out = FromTm(tm, milliseconds);
    return true;
}
