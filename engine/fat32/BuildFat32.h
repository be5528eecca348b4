#pragma once
// Plans and writes the FAT32 structures for a scanned NTFS tree.
#include "engine/fat32/Layout.h"

class CVolumeDevice;
class ProgressInforAssist;
struct FILE_ITEM;

// Plans (refusing before any write when the space is short), moves the data
// in the way, writes resident data, every directory from the root at cluster
// 2, both FATs and last the boot sector. Throws SimpleException on every
// failure; when clusters could not be read or written on the way, it still
// finishes and then throws a sentence that says how many.
void BuildFat32(const fat32::SectorImage& bootSector, CVolumeDevice* device, ProgressInforAssist* assist,
                FILE_ITEM* root, const char* label);
