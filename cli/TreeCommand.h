#pragma once
#include <cstdio>
#include <string>

struct FILE_ITEM;

// vuzazeduvu tree TARGET: scans TARGET's NTFS directory tree read-only, the
// way a conversion would, and prints one line per item; debug shows the log
// lines on standard error. Returns the exit code.
int RunTreeCommand(const std::string& target, bool debug);
// One line per item below the scanned root: path, DOS name, size in bytes
// (or "dir"), MFT record.
void PrintTree(const FILE_ITEM* root, FILE* out);
