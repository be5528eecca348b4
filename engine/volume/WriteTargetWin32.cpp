#include "engine/volume/WriteTarget.h"

#include <windows.h>
#include <winioctl.h>

bool IsReadOnlyTarget(VolumeHandle handle) {
    DWORD returned = 0;
    if (DeviceIoControl(reinterpret_cast<HANDLE>(handle), IOCTL_DISK_IS_WRITABLE, nullptr, 0, nullptr, 0,
                        &returned, nullptr))
        return false;
    // Other answers (a volume that cannot say) leave the writes to tell.
    return GetLastError() == ERROR_WRITE_PROTECT;
}

// A disk volume has all its blocks: there is nothing to reserve.
ReserveResult ReserveSectorSpans(VolumeHandle, const std::vector<SectorSpan>&, bool, int* systemError) {
    *systemError = 0;
    return ReserveResult::kReserved;
}
