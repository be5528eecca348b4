#pragma once
// What the log core needs from the platform (LogPlatformWin32/Posix.cpp).
#include "process/Log.h"

// A new shared-block sink bound as a client, or none where the platform has
// no shared block.
ILog* CreateSharedLogClient();
