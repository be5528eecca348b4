#pragma once
// Seams that only the test build of the program (vuzazeduvu_testbuild.exe)
// fills in; the shipped program links ShippedHooksWin32.cpp, where they do
// nothing.
#include <windows.h>

// First thing in every mode, with the split command line.
void TestHookStart(int argc, wchar_t** argv);

// Report mode: true when the test build recorded the mode instead of
// showing the report.
bool TestHookReplacesReport();

// Run mode, once the main window is shown. May close wizardInstance (the
// wizard's instance mutex) to hand over to a new wizard.
void TestHookWizardShown(HWND mainWindow, HANDLE& wizardInstance);
