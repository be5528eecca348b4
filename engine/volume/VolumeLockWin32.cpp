/*
 * Repeats a cycle of open, lock and forced dismount until the lock is granted, the user declines
 * or the attempts run out; the lock lasts only as long as its handle, so success returns that
 * handle unclosed to the caller.
 */
#include "engine/volume/VolumeLock.h"

#include <shellapi.h>

VolumeHandle OpenAndLockVolume(wchar_t driveLetter, HWND owner) {
    wchar_t path[20];
    // 'D' gives \\.\D: with no trailing backslash, which would name the root directory instead of
    // the volume.
    wsprintfW(path, L"\\\\.\\%c:", driveLetter);
    bool asked = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        HANDLE volume = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD returned = 0;
        if (DeviceIoControl(volume, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr))
            return reinterpret_cast<VolumeHandle>(volume);
        CloseHandle(volume);
        if (!asked) {
            asked = true;
            if (MessageBoxW(owner,
                            L"Some programs is running on the volume that need to be converted, \n"
                            L"The converting may affect these running program, would you like to continue?",
                            nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
                break;
        }
        wchar_t parameters[32];
        wsprintfW(parameters, L"volume dismount %c:", driveLetter);
        ShellExecuteW(nullptr, nullptr, L"fsutil", parameters, nullptr, SW_HIDE);
        // ShellExecuteW does not wait for fsutil to finish, so the pause gives the dismount time
        // to take effect.
        Sleep(200);
    }
    return kInvalidVolumeHandle;
}
