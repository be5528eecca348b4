#pragma once
#include <string>

// vuzazeduvu tree TARGET: scans TARGET's NTFS directory tree read-only, the
// way a conversion would, and prints one line per item; debug shows the log
// lines on standard error. Returns the exit code.
int RunTreeCommand(const std::string& target, bool debug);
