#pragma once
// Windows only: the lock sequence before a conversion.
#include <windows.h>

#include "engine/volume/VolumeHandle.h"

// Opens "\\.\X:" and locks it. If the volume is in use, asks the user once
// and forces a dismount with fsutil, up to three attempts. Returns the locked
// handle or kInvalidVolumeHandle.
VolumeHandle OpenAndLockVolume(wchar_t driveLetter, HWND owner);
