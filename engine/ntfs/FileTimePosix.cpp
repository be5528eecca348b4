#include <ctime>

#include "engine/ntfs/FileTime.h"

namespace {
const uint64_t kTicksPerSecond = 10000000;
const uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
}  // namespace

uint64_t FileTimeToLocal(uint64_t utc) {
    const uint64_t seconds = utc / kTicksPerSecond;
    if (seconds < kSecondsFrom1601To1970)
        return utc;
    const time_t unixTime = static_cast<time_t>(seconds - kSecondsFrom1601To1970);
    struct tm local;
    if (!localtime_r(&unixTime, &local))
        return utc;
    const int64_t offset = static_cast<int64_t>(local.tm_gmtoff) * static_cast<int64_t>(kTicksPerSecond);
    if (offset < 0 && static_cast<uint64_t>(-offset) > utc)
        return utc;
    return utc + static_cast<uint64_t>(offset);
}
