#pragma once
#include <memory>

#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/FileTree.h"

class CFileRecord;
class CNTFSVolume;

// Loads the root directory (record 5) with the attributes a scan needs.
// Throws SimpleException (code 1): "Cannot read root directory of volume."
// when the volume is not readable NTFS, "Cannot parse attributes" for a
// damaged root.
std::unique_ptr<CFileRecord> LoadRootDirectory(CNTFSVolume* volume);

// Scans the whole tree below the loaded root directory; the tree scanned so
// far is freed when the scan refuses the volume (SimpleException, code 1).
std::unique_ptr<FileTree> ScanRootTree(std::unique_ptr<CFileRecord>& root, CNTFSVolume* volume,
                                       const ScanOptions& options);

// Loads the root directory and scans the whole tree below it, the way a
// conversion does before it writes anything. Resets and fills the counters.
// Throws as the two above.
std::unique_ptr<FileTree> ScanVolumeTree(CNTFSVolume* volume, const ScanOptions& options = ScanOptions());
