#pragma once
#include <cstdint>
#include <string>

#include "common/ProgressInfor.h"
#include "engine/convert/ConversionTotals.h"
#include "engine/convert/ConversionOptions.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeHandle.h"

class CVolumeDevice;

// Converts the NTFS volume behind the handle (opened and locked by the
// caller, who also releases it) to FAT32 in place. Throws SimpleException
// with a sentence for the user on every failure; a refusal throws before the
// first write. Returns the scan's counts (files, directories, cluster size,
// named streams left out); the cluster counts of the plan stay 0.
// The options add an undo file, the target's name and a write gate. New
// clusters come first from those NTFS does not use, and every write is known
// (its space reserved, its old contents in the undo file) before the first:
// a run stopped before the last step leaves the NTFS volume intact.
ConversionTotals ConvertNtfsToFat32(IProgressInfor* progress, VolumeHandle volume,
                                    const ConversionOptions& options = ConversionOptions());

// Runs the scan and the planning of a conversion, everything before the first
// write, and writes nothing. Throws the same refusals as the conversion.
ConversionTotals PlanNtfsToFat32(IProgressInfor* progress, VolumeHandle volume,
                                 const ConversionOptions& options = ConversionOptions());

// The length of a volume in 512-byte sectors (-1: unknown) and its drive
// geometry, which the FAT32 boot sector records.
struct VolumeShape {
    int64_t sectors = -1;
    DiskGeometry geometry = {0, 0, 0, 0, 0};
};

// The same two runs over a device the caller built and keeps (a volume image
// in memory), with the shape the system would report for it. Such a device
// is no file or disk of the system: nothing checks it for room or write
// protection. The options' device and systemTarget are not used.
ConversionTotals ConvertNtfsToFat32(IProgressInfor* progress, CVolumeDevice& device, const VolumeShape& shape,
                                    const ConversionOptions& options = ConversionOptions());
ConversionTotals PlanNtfsToFat32(IProgressInfor* progress, CVolumeDevice& device, const VolumeShape& shape,
                                 const ConversionOptions& options = ConversionOptions());

// Puts back the NTFS volume behind the handle, after a finished conversion or
// one stopped at any point: from the undo file a conversion wrote, or with
// an empty undoFile from the undo data it kept in the volume. Throws
// SimpleException, with the volume untouched, for damaged undo data, none,
// another volume, one changed since, a read-only one, or an undo file kept
// on the volume itself; a failure after the first write says that the same
// undo can be run again.
void UndoNtfsToFat32(VolumeHandle volume, const std::string& undoFile, const ConversionOptions& options);

// The same undo over a device the caller built and keeps, from the undo data
// kept in the volume; no system checks, as for the conversion over a device.
void UndoNtfsToFat32(CVolumeDevice& device);

// What undo data kept in the volume says about it.
enum class UndoState {
    kNone,         // no locator of undo data
    kInterrupted,  // a conversion (or an undo) stopped before it finished: the volume is not whole
    kConverted,    // a finished conversion that can still be put back
};
UndoState FindUndoData(CVolumeDevice& device);
UndoState FindUndoData(VolumeHandle volume);

// Whether the locator leads to the beginning of undo data for this volume:
// the first run's link and the stream's header, which must name the volume
// the locator names. Reads at most three sectors, whatever the volume
// holds: the wizard asks this of every disk at its start, and a locator
// alone is one sector anyone may have written.
bool UndoDataBegins(CVolumeDevice& device);
bool UndoDataBegins(VolumeHandle volume);

// Whether the undo data kept in the volume puts back an NTFS volume (it was
// kept by a conversion to FAT32); false with none, and for the undo data of
// a conversion to NTFS. The wizard offers back only what its own
// conversions keep, in words that name NTFS.
bool UndoDataPutsBackNtfs(CVolumeDevice& device);
bool UndoDataPutsBackNtfs(VolumeHandle volume);

// Whether the undo data kept in the volume is whole and every sector it
// names still as the conversion left it or as it was: whether an undo would
// go ahead. Reads only.
bool UndoDataFits(VolumeHandle volume);
