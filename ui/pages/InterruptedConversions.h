#pragma once
#include <windows.h>

// At the wizard's start: every local disk among the drives of the mask
// (GetLogicalDrives' bits) whose undo data says that a conversion stopped
// before it finished is named in a Yes/No question, and Yes puts the NTFS
// volume back at once. Such a volume is neither NTFS nor FAT32 to the
// system, and the conversion refuses it until it has been put back.
void OfferToPutBackInterruptedConversions(DWORD drives, HWND owner);
