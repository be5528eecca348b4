#include "engine/fat32/LocalTime.h"

#include <sys/time.h>
#include <time.h>

#include <cerrno>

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

// The local time of a moment, as localtime_r gives it, a minute at a time.
// Offsets from UTC have been whole minutes in every zone since 1972, and
// their changes fall on whole minutes, so two moments of one UTC minute
// differ locally in their seconds only. The files of a volume share few
// minutes (they were copied or installed together), and a million of them
// have three time stamps each: the last minute broken down is kept. A
// minute whose first second is not second 0 locally (an older offset with
// seconds in it, or a zone that counts leap seconds) is not kept. The
// program reads its zone once, as localtime_r does without a tzset.
bool LocalTimeOf(time_t seconds, struct tm* out) {
    struct MinuteStart {
        time_t minute = -1;
        struct tm local;
    };
    thread_local MinuteStart kept;
    if (seconds < 0)
        return localtime_r(&seconds, out) != nullptr;
    const time_t minute = seconds / 60;
    if (minute != kept.minute) {
        time_t start = minute * 60;
        if (!localtime_r(&start, &kept.local) || kept.local.tm_sec != 0) {
            kept.minute = -1;
            return localtime_r(&seconds, out) != nullptr;
        }
        kept.minute = minute;
    }
    *out = kept.local;
    out->tm_sec = static_cast<int>(seconds % 60);
    return true;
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
    if (!LocalTimeOf(seconds, &tm) && !gmtime_r(&seconds, &tm))
        return false;
    *out = FromTm(tm, milliseconds);
    return true;
}

bool LocalPartsToFileTime(const LocalTimeParts& local, uint64_t* fileTime) {
    struct tm tm = {};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;  // the zone's rules say whether summer time applies
    errno = 0;
    const time_t seconds = mktime(&tm);
    // -1 is also a valid moment (1969-12-31 23:59:59 UTC): errno tells.
    if (seconds == static_cast<time_t>(-1) && errno != 0)
        return false;
    if (static_cast<int64_t>(seconds) < -kSecondsFrom1601To1970 || local.milliseconds < 0 ||
        local.milliseconds > 999)
        return false;
    *fileTime = static_cast<uint64_t>(static_cast<int64_t>(seconds) + kSecondsFrom1601To1970) * kTicksPerSecond +
                static_cast<uint64_t>(local.milliseconds) * 10000;
    return true;
}
