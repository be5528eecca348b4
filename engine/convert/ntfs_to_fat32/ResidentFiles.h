#pragma once
// File data that NTFS keeps inside the file record: it has no clusters, so
// each such file gets a new chain that holds its bytes.
#include <cstdint>

class NFat;
struct FILE_ITEM;

// Clusters needed for the resident data of every file below list (list and
// its siblings, depth first): one chain per item, so that every hard link of
// a small file has a copy of its own.
uint64_t CountResidentClusters(FILE_ITEM* list, uint32_t bytesPerCluster);

// Allocates and writes those chains; each file's residentFirstCluster gets
// its chain's first cluster (0 for empty data). The fat's journal keeps
// pointers to the items' bytes: the tree outlives the writes.
void WriteResidentFiles(FILE_ITEM* list, NFat& fat);
