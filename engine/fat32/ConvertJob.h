#pragma once
#include <cstdint>

#include "common/ProgressInfor.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeHandle.h"

class CVolumeDevice;

// What a conversion of the volume would take, decided before anything is
// written.
struct ConversionTotals {
    int32_t files = 0;
    int32_t directories = 0;
    uint32_t clusterBytes = 0;
    uint64_t clustersNeeded = 0;  // new clusters: moved data, resident data, directories, copies
    uint64_t clustersFree = 0;
    int32_t streamsDropped = 0;   // named streams left out (each is logged)
};

// Converts the NTFS volume behind the handle (opened and locked by the
// caller, who also releases it) to FAT32 in place. Throws SimpleException
// with a sentence for the user on every failure; a refusal throws before the
// first write. Returns the scan's counts (files, directories, cluster size,
// named streams left out); the cluster counts of the plan stay 0.
ConversionTotals ConvertNtfsToFat32(IProgressInfor* progress, VolumeHandle volume);

// Runs the scan and the planning of a conversion, everything before the first
// write, and writes nothing. Throws the same refusals as the conversion.
ConversionTotals PlanNtfsToFat32(IProgressInfor* progress, VolumeHandle volume);

// The length of a volume in 512-byte sectors (-1: unknown) and its drive
// geometry, which the FAT32 boot sector records.
struct VolumeShape {
    int64_t sectors = -1;
    DiskGeometry geometry = {0, 0, 0, 0, 0};
};

// The same two runs over a device the caller built and keeps (a volume image
// in memory), with the shape the system would report for it.
ConversionTotals ConvertNtfsToFat32(IProgressInfor* progress, CVolumeDevice& device, const VolumeShape& shape);
ConversionTotals PlanNtfsToFat32(IProgressInfor* progress, CVolumeDevice& device, const VolumeShape& shape);
