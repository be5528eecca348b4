#pragma once
#include <string>

// vuzazeduvu tree TARGET: scans TARGET's NTFS directory tree read-only, the
// way a conversion would, and prints one line per item. Returns the exit code.
int RunTreeCommand(const std::string& target);
