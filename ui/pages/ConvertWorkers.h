#pragma once
#include <windows.h>

#include <string>

class CExecuteProgressPage;

// Both start a detached worker thread that ends by posting WM_CONVERSION_DONE
// to the page.

// NTFS to FAT32 in place: lock the volume, run the conversion job with the
// page as its progress sink, release the volume.
void StartConvertToFat32Worker(CExecuteProgressPage* page);
// FAT or FAT32 to NTFS through the system's convert tool, whose output goes
// into the page's output box.
void StartConvertToNtfsWorker(CExecuteProgressPage* page, wchar_t driveLetter);

// Starts body(param) on a thread nobody waits for. When the thread cannot be
// started, the page gets WM_CONVERSION_DONE with a "CreateThread" failure at
// once (it would stay busy for ever otherwise) and false comes back: param
// is then still the caller's.
bool StartDetachedWorker(HWND page, unsigned(__stdcall* body)(void*), void* param);

// The thread bodies.
unsigned __stdcall ConvertToFat32Worker(void* page);
unsigned __stdcall ConvertToNtfsWorker(void* params);
