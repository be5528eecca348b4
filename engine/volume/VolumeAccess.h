#pragma once
#include <cstdint>
#include <string>

#include "engine/volume/VolumeHandle.h"

// The drive geometry as the system reports it (the 24-byte DISK_GEOMETRY).
struct DiskGeometry {
    int64_t Cylinders;
    int32_t MediaType;
    uint32_t TracksPerCylinder;
    uint32_t SectorsPerTrack;
    uint32_t BytesPerSector;
};
static_assert(sizeof(DiskGeometry) == 24, "DISK_GEOMETRY is 24 bytes");

// Dismounts, unlocks and closes a volume from the lock sequence, so that the
// system mounts it afresh with its new file system. False (with errno, or
// the system's last error, telling why) when the writes could not be made
// durable or the close failed: a conversion is not finished then.
bool ReleaseVolume(VolumeHandle handle);

// Makes every write so far durable on the volume (fsync, FlushFileBuffers).
// Throws SimpleException (code 4) naming the failed call and the system's
// error number: a conversion whose last writes may not have reached the disk
// has not succeeded.
void FlushVolume(VolumeHandle handle);

bool IsWindows2000();

// Volume length in 512-byte sectors, or -1.
int64_t GetVolumeSectors(VolumeHandle handle);

// The logical sector of the device behind a handle in bytes, the unit of its
// transfers: the block device's (BLKSSZGET) or the volume's geometry
// (Windows); 512 for an image file or when it cannot be told.
uint32_t LogicalSectorBytes(VolumeHandle handle);
// What a system reported as the logical sector, when a disk can have it (a
// power of two from 512 bytes to 64 KiB), else 512.
uint32_t UsableLogicalSectorBytes(uint64_t reported);

// Throws SimpleException when the geometry cannot be read. Its sector size is
// LogicalSectorBytes.
DiskGeometry DiskGetDriveGeomtry(VolumeHandle handle);

// Opens an image file or block device by path. For writing, a device that is
// mounted (or an image behind a mounted loop device, or one mounted through
// FUSE) is refused, and a block device is opened exclusively. An image file
// is locked for the life of the handle: exclusively for writing, shared for
// reading, so that two conversions of one image cannot run at once. On
// failure returns kInvalidVolumeHandle and sets *whyNot to a sentence for the
// user. (Not on Windows, where volumes are opened by drive letter.)
VolumeHandle OpenVolumePath(const std::string& path, bool forWriting, std::string* whyNot);

// True when the image or device at path is not mounted; false, with *whyNot
// set, when it is: as a block device, through a loop device, or through FUSE
// (ntfs-3g, lowntfs-3g).
bool CheckNotMounted(const std::string& path, std::string* whyNot);
