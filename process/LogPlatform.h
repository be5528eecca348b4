#pragma once
// What the log core needs from the platform (LogPlatformWin32/Posix.cpp).
#include "process/Log.h"

// A new shared-block sink bound as a client, or none where the platform has
// no shared block.
ILog* CreateSharedLogClient();

// Whether the narrow log lines are UTF-8 (Linux) rather than an ANSI code
// page (Windows), for escaping their control characters.
bool LogLinesAreUtf8();
