#pragma once
#include <cstdio>
#include <string>

struct FILE_ITEM;
class FatTree;

// How names are printed: escaped (common/PrintableText.h) for a terminal;
// their exact bytes into a pipe or a file; exact, with each item's line
// ended by a NUL instead of a line feed, for --null (a name may hold a line
// feed or a tab; the three fields after the path never do).
enum class TreeStyle { kEscaped, kExact, kNullEnded };

// vuzazeduvu tree TARGET: scans TARGET's NTFS directory tree read-only, the
// way a conversion would (or reads a FAT32 volume's tree, checked as a
// conversion from FAT32 would check it), and prints one line per item; debug shows the log
// lines on standard error; nullEnded is --null. Returns the exit code.
int RunTreeCommand(const std::string& target, bool debug, bool nullEnded);
// One line per item below the scanned root: path, DOS name, size in bytes
// (or "dir"), MFT record, separated by tabs.
void PrintTree(const FILE_ITEM* root, FILE* out, TreeStyle style);
// The same for a FAT32 tree: path, short name when the item also has a long
// name (else "-"), size in bytes (or "dir"), first cluster.
void PrintFatTree(const FatTree& tree, FILE* out, TreeStyle style);
