#include "engine/fat32/LocalTime.h"

#include <windows.h>

namespace {

LocalTimeParts FromSystemTime(const SYSTEMTIME& st) {
    LocalTimeParts parts;
    parts.year = st.wYear;
    parts.month = st.wMonth;
    parts.day = st.wDay;
    parts.hour = st.wHour;
    parts.minute = st.wMinute;
    parts.second = st.wSecond;
    parts.milliseconds = st.wMilliseconds;
    return parts;
}

}  // namespace

LocalTimeParts CurrentLocalTime() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return FromSystemTime(st);
}

bool FileTimeToLocalParts(uint64_t fileTime, LocalTimeParts* out) {
    FILETIME utc;
    utc.dwLowDateTime = static_cast<DWORD>(fileTime);
    utc.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    FILETIME local;
    if (!FileTimeToLocalFileTime(&utc, &local))
        local = utc;
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&local, &st))
        return false;
    *out = FromSystemTime(st);
    return true;
}
