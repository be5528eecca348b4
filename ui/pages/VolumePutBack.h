#pragma once
#include <windows.h>

#include <string>

#include "engine/convert/ntfs_to_fat32/ConvertJob.h"

// The wizard's side of the undo data a conversion keeps in the volume.

// What the undo data in the volume behind "\\.\X:" says, read without
// writing or locking; kNone when the volume cannot be opened or read.
UndoState ReadUndoState(wchar_t driveLetter);
// Whether putting the volume back would go ahead: its undo data is whole and
// nothing it names has been written since. Reads only.
bool PutBackFits(wchar_t driveLetter);

struct PutBackOutcome {
  bool restored;
  std::wstring message;  // for the user, success or failure
};
// Locks the volume (owner: the window of the question OpenAndLockVolume may
// ask), puts the NTFS volume back from the undo data in it under the wait
// cursor, and releases it. Catches everything.
PutBackOutcome PutNtfsVolumeBack(wchar_t driveLetter, HWND owner);
// The outcome in a message box: information icon on success, error icon on
// failure.
void TellPutBackOutcome(const PutBackOutcome& outcome, HWND owner);
