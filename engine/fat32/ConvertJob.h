#pragma once
#include <cstdint>
#include <string>

#include "common/ProgressInfor.h"
#include "engine/fat32/ConversionOptions.h"
#include "engine/volume/VolumeHandle.h"

// What a conversion of the volume would take, decided before anything is
// written.
struct ConversionTotals {
    int32_t files = 0;
    int32_t directories = 0;
    uint32_t clusterBytes = 0;
    uint64_t clustersNeeded = 0;  // new clusters: moved data, resident data, directories, copies
    uint64_t clustersFree = 0;
};

// Converts the NTFS volume behind the handle (opened and locked by the
// caller, who also releases it) to FAT32 in place. Throws SimpleException
// with a sentence for the user on every failure; a refusal throws before the
// first write.
void ConvertNtfsToFat32(IProgressInfor* progress, VolumeHandle volume);
// The same with an undo file, the target's name and a write gate. New
// clusters come first from those NTFS does not use, and every write is known
// (its space reserved, its old contents in the undo file) before the first:
// a run stopped before the last step leaves the NTFS volume intact.
void ConvertNtfsToFat32(IProgressInfor* progress, VolumeHandle volume, const ConversionOptions& options);

// Runs the scan and the planning of a conversion, everything before the first
// write, and writes nothing. Throws the same refusals as the conversion.
ConversionTotals PlanNtfsToFat32(IProgressInfor* progress, VolumeHandle volume);
ConversionTotals PlanNtfsToFat32(IProgressInfor* progress, VolumeHandle volume, const ConversionOptions& options);

// Puts back the NTFS volume behind the handle from the undo file a conversion
// of it wrote, after a finished conversion or one stopped at any point.
// Throws SimpleException, with the volume untouched, for a damaged undo file,
// another volume, one changed since, a read-only one, or an undo file kept on
// the volume itself.
void UndoNtfsToFat32(VolumeHandle volume, const std::string& undoFile, const ConversionOptions& options);
