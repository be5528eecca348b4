#pragma once
#include <cstdint>

// A platform volume handle: a Windows HANDLE or a POSIX file descriptor,
// carried as an integer. Both "null" (0) and "invalid" (-1) mean not open.
typedef intptr_t VolumeHandle;
const VolumeHandle kNullVolumeHandle = 0;
const VolumeHandle kInvalidVolumeHandle = -1;

inline bool IsOpenVolumeHandle(VolumeHandle handle) {
    return handle != kNullVolumeHandle && handle != kInvalidVolumeHandle;
}
