#pragma once
#include <cstdint>
#include <string>

#include "engine/volume/VolumeHandle.h"

class CVolumeDevice;

// What the command line shows about a volume before it asks to convert it.
struct VolumeDetails {
    std::string label;       // empty when the volume has none
    int64_t totalBytes = 0;  // the whole volume (image file or device)
    int64_t freeBytes = 0;   // clusters that NTFS's $Bitmap marks free
};

// Whether the volume starts with an NTFS boot sector (the "NTFS    "
// signature). Anything else (another file system, an empty or unformatted
// volume, a volume already converted) is not the conversion's to read.
bool HasNtfsBootSector(VolumeHandle handle);
// Whether it starts with what looks like a FAT32 boot sector (the reader
// then says whether it can be trusted).
bool HasFat32BootSector(VolumeHandle handle);

// Reads the label and the free space of the NTFS volume behind the handle,
// writing nothing. Returns false when the volume cannot be read as NTFS; the
// conversion then gives the reason.
bool ReadVolumeDetails(VolumeHandle handle, VolumeDetails* details);
// The label (the root's label entry, else the boot sector's), the total size
// and the free space (clusters the FAT marks free) of the FAT32 volume
// behind the handle, read by the FAT32 reader; false when it cannot be
// read (the conversion then gives the reason).
bool ReadFat32Details(VolumeHandle handle, VolumeDetails* details);
// The same over a device of sectors 512-byte sectors.
bool ReadVolumeDetails(CVolumeDevice& device, int64_t sectors, VolumeDetails* details);

// The details block of the conversion, with the target's path where the
// wizard shows a drive letter:
//
//   Convert NTFS to FAT32
//        Volume:        /dev/sdb1
//        Volume Label:  DATA
//        Total Size:    1.863 GB
//        Free Space:    1.205 GB
std::string FormatDetailsBlock(const std::string& target, const VolumeDetails& details,
                               const char* heading = "Convert NTFS to FAT32");
