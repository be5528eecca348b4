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

// The thread bodies.
unsigned __stdcall ConvertToFat32Worker(void* page);
unsigned __stdcall ConvertToNtfsWorker(void* params);
