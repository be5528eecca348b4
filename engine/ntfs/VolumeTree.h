#pragma once
#include "engine/ntfs/DirectoryScan.h"

class CNTFSVolume;

// Loads the root directory (record 5) and scans the whole tree below it, the
// way a conversion does before it writes anything. Resets and fills the
// counters. Returns the root item, to be released with FreeTree. Throws
// SimpleException (code 1): "Cannot read root directory of volume." when the
// volume is not readable NTFS, "Cannot parse attributes" for a damaged root,
// or a refusal of the scan.
FILE_ITEM* ScanVolumeTree(CNTFSVolume* volume, const ScanOptions& options = ScanOptions());
