#pragma once
// A file's data as NTFS reads it, in a FAT32 chain: only the clusters its
// size needs, and zeros from its valid length on. NTFS may allocate clusters
// past a file's end (preallocation) and keeps a valid (initialized) length
// below which the bytes were written; past it NTFS reads zeros while the
// clusters still hold whatever was there before, possibly deleted files.
#include <cstdint>

#include "common/SList.h"
#include "engine/ntfs/DataRun.h"

class NFat;
struct FILE_ITEM;

// Cuts the runs (in VCN order, from VCN 0) to their first `clusters`
// clusters: the last run kept is shortened, the runs after it are dropped.
void TrimRunsToClusters(RunArray& runs, uint64_t clusters);

// In every file's FAT32 chain (planned, and relocated where it had to be),
// writes zeros over the bytes from the file's valid length to its size.
void ZeroPastValidLength(const FILE_ITEM* list, NFat& fat);
