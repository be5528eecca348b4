#pragma once
#include <windows.h>

// Every message box of the error report goes through here. It lives alone in
// ReportMessageBoxWin32.cpp so that a test program can link its own
// definition, which the linker then takes instead of the library's.
int ShowReportMessage(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
