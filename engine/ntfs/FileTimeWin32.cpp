#include <windows.h>

#include "engine/ntfs/FileTime.h"

uint64_t FileTimeToLocal(uint64_t utc) {
    FILETIME in, out;
    in.dwLowDateTime = static_cast<DWORD>(utc);
    in.dwHighDateTime = static_cast<DWORD>(utc >> 32);
    if (!FileTimeToLocalFileTime(&in, &out))
        return utc;
    return (static_cast<uint64_t>(out.dwHighDateTime) << 32) | out.dwLowDateTime;
}
