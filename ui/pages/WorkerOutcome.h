#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "common/SimpleException.h"

// Called inside a catch block: the exception being handled as the sentence
// the user is shown. A SimpleException stays as it is; running out of memory
// and every other exception (an engine fault) get a sentence that names the
// activity, a format of the drive letter such as L"Converting the volume
// '%c:' to FAT32". Never throws: a worker thread has nothing above it but the
// crash filter.
SimpleException CurrentFailure(const wchar_t* activityFormat, wchar_t driveLetter) noexcept;

// How a worker's end reaches the page: WM_CONVERSION_DONE with wParam 0 for
// success, or kWorkerFailed and a heap copy of the failure, which the page
// deletes. When not even the copy can be made, lParam is null, and the page
// says that memory ran out (as it does for an empty message).
const WPARAM kWorkerFailed = 1;
void PostWorkerOutcome(HWND page, const SimpleException* failure) noexcept;
