#pragma once
// The wizard's last word on an exception nothing handled: it wakes the
// supervisor (which starts the error report) and writes a minidump
// "dumpN.dmp" into the program's folder.
#include <windows.h>

// Thrown by code that ran out of memory; the user is told before the dump.
const DWORD kMemoryProblemException = 0xE0000001;

// EXCEPTION_EXECUTE_HANDLER when the dump was written (the process then ends
// without the system's crash dialog), EXCEPTION_CONTINUE_SEARCH otherwise.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception);

// The number for the next dump file name. Every call gets its own number,
// also when several threads crash at the same moment.
LONG TakeDumpNumber();

// Makes CrashFilter the process's unhandled-exception filter.
void InstallCrashFilter();
