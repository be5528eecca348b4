#pragma once
// The supervisor's side of the shared log block: "log.log" in the program's
// folder, and the drain that moves the wizard's lines into it.
#include <windows.h>

#include "process/MappingLog.h"

// Creates "log.log" in the module folder anew (an old one is emptied), open
// for reading and writing, shared for reading only. INVALID_HANDLE_VALUE when
// that fails.
HANDLE OpenSupervisorLogFile();

// Appends the bytes waiting in the block to logFile and empties the block.
// logFile is opened with OpenSupervisorLogFile on the first drain that finds
// bytes; while it cannot be opened, or the block's mutex is not free within
// 1000 ms, the bytes stay for a later drain. A used length that cannot be
// right (more than the block holds) empties the block without writing.
void DrainSharedLog(CFMappingLog& log, HANDLE& logFile);
