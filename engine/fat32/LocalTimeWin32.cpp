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

bool LocalPartsToFileTime(const LocalTimeParts& local, uint64_t* fileTime) {
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(local.year);
    st.wMonth = static_cast<WORD>(local.month);
    st.wDay = static_cast<WORD>(local.day);
    st.wHour = static_cast<WORD>(local.hour);
    st.wMinute = static_cast<WORD>(local.minute);
    st.wSecond = static_cast<WORD>(local.second);
    st.wMilliseconds = static_cast<WORD>(local.milliseconds);
    FILETIME localTime, utc;
    // The system's current offset, as FileTimeToLocalFileTime applies it the
    // other way.
    if (local.year < 1601 || !SystemTimeToFileTime(&st, &localTime) || !LocalFileTimeToFileTime(&localTime, &utc))
        return false;
    *fileTime = (static_cast<uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
    return true;
}
