#pragma once
// Converts a FAT32 volume to NTFS in place: the files' data stays in the
// clusters where it lies, the NTFS metadata goes into clusters the FAT
// leaves free, and the boot sector that makes the volume NTFS is written
// last. By default the old contents of every sector FAT32 uses that the
// conversion writes are kept in the volume (the hidden, system file
// vuzazeduvu-undo.bin of the NTFS root, which also owns FAT32's own
// structures while the way back exists), so that `undo` puts the FAT32
// volume back bit for bit after a finished conversion or one stopped at any
// write.
#include "common/ProgressInfor.h"
#include "engine/convert/ConversionOptions.h"
#include "engine/convert/ConversionTotals.h"
#include "engine/volume/VolumeHandle.h"

class CVolumeDevice;

// Throws SimpleException with a sentence for the user on every failure; a
// refusal throws before the first write. Returns the totals of the plan.
ConversionTotals ConvertFat32ToNtfs(IProgressInfor* progress, VolumeHandle volume,
                                    const ConversionOptions& options = ConversionOptions());
// Everything before the first write, writing nothing: the same refusals.
ConversionTotals PlanFat32ToNtfs(IProgressInfor* progress, VolumeHandle volume,
                                 const ConversionOptions& options = ConversionOptions());

// The same over a device the caller built and keeps (an image in memory):
// no system checks; the options' device and systemTarget are not used.
ConversionTotals ConvertFat32ToNtfs(IProgressInfor* progress, CVolumeDevice& device,
                                    const ConversionOptions& options = ConversionOptions());
ConversionTotals PlanFat32ToNtfs(IProgressInfor* progress, CVolumeDevice& device,
                                 const ConversionOptions& options = ConversionOptions());
