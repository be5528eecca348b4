#pragma once

// True when the caller's token (the thread's own, else the process's) holds
// the built-in Administrators group enabled. A group kept only for deny
// checks, as in a filtered token, does not count.
bool IsAdminUser();
