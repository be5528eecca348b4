/*
 * Empty hooks; returning false lets the error report run normally.
 */
#include "app/TestHooks.h"

void TestHookStart(int, wchar_t**) {}
bool TestHookReplacesReport() { return false; }
void TestHookWizardShown(HWND, HANDLE&) {}
