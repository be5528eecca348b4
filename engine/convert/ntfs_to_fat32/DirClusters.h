#pragma once
// How many clusters the FAT32 form of a directory takes.
#include <cstdint>

struct FILE_ITEM;

// A FAT32 directory holds at most 65536 entries of 32 bytes.
const uint32_t kMaxDirectoryEntries = 65536;

// Clusters of the directory item (the root: its label entry and the end
// marker; any other: "." and ".." and the end marker; plus every item's
// entry set), and with recurse those of every directory below it. Gives the
// items their FAT32 names on the way (AssignDirectoryNames; with recurse,
// several directories at a time, ParallelNaming.h). Throws SimpleException
// (code 1) naming a directory with more entries than FAT32 allows, or an
// item name FAT cannot hold: the first in tree order.
// rootExtraBytes are entries the root holds beside its items (the undo
// data's file).
uint64_t CountDirClusters(FILE_ITEM* directory, uint32_t bytesPerCluster, bool recurse,
                          uint32_t rootExtraBytes = 0);

// The same count for one directory whose items have their names already.
uint64_t DirectoryClusters(const FILE_ITEM* directory, uint32_t bytesPerCluster, uint32_t rootExtraBytes = 0);
