#pragma once
// FAT32 directory entries for the items of a scanned NTFS tree: the entry set
// of a file or folder, the "." and ".." entries and the volume-label entry.
#include <cstdint>
#include <vector>

#include "engine/fat32/Layout.h"

struct FILE_ITEM;

// A short entry with the name field given, attributes and times from the
// item's $STANDARD_INFORMATION, the first cluster and the size. Returns the
// name checksum.
uint8_t MakeShortEntry(const fat32::ShortNameField& field, const FILE_ITEM& item, uint32_t firstCluster,
                       uint32_t size, uint8_t* entry32);

// An item's long-name entries (last piece first) followed by its short entry,
// from the names its directory's planning gave it.
std::vector<uint8_t> MakeEntrySet(const FILE_ITEM& item, uint32_t firstCluster, uint32_t size);

// "." and ".." of a directory whose chain starts at firstCluster. ".." holds
// 0 when parent is the root directory, else the directory's parentFirstCluster.
void MakeDotEntries(uint32_t firstCluster, const FILE_ITEM& directory, const FILE_ITEM* parent,
                    uint8_t* entries64);

// The root's volume-label entry, stamped with the root's last modification.
void MakeVolumeLabelEntry(const char* label, const FILE_ITEM& root, uint8_t* entry32);
