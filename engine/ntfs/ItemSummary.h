#pragma once
// What the FAT32 side needs of a scanned member, taken from its record while
// the scan holds it: the record itself (its 1 KiB and a dozen attribute
// objects) is freed as soon as the scan is done with it, so a volume of a
// million files is kept in a few hundred bytes each.
#include <cstdint>
#include <memory>

#include "engine/ntfs/DataRun.h"

class CFileName;
class CFileRecord;
class CAttrNonResident;
class FileTree;
struct FILE_ITEM;

// A file's unnamed $DATA. Everything it points to belongs to the tree.
struct FileData {
    enum Kind : uint8_t { kNone, kResident, kNonResident };

    uint64_t size = 0;
    // NTFS reads zeros from here to size; equals size unless the data is
    // non-resident and not fully written.
    uint64_t validLength = 0;
    // Resident data: its size bytes (none when size is 0).
    const uint8_t* bytes = nullptr;
    // Non-resident data: its runs in VCN order, in NTFS clusters until the
    // FAT32 side counts them in its own; once the data has new clusters, the
    // one run that names its chain (Relocation.h). The array has room for
    // at least that one run.
    RunArray runs;
    // A compressed stream is decompressed through its record's attribute,
    // so the tree keeps the record; its runs stay there too. Null for other
    // data.
    CAttrNonResident* compressedStream = nullptr;
    uint32_t residentFirstCluster = 0;  // kept by the FAT32 side
    Kind kind = kNone;
};

// Fills item's record number, kind, attributes, times and, given the index
// entry the scan came by (link), its names: the entry's, and the DOS name
// the record holds in the same directory, from the parsed record; and for a
// file its unnamed $DATA: resident bytes are
// copied into the tree, and so are the runs. A compressed stream's record is
// taken by the tree; record is null afterwards then. The scan
// has checked the record before (MemberChecks.h, DirectoryScan.h).
void SummarizeRecord(std::unique_ptr<CFileRecord>& record, FILE_ITEM* item, FileTree& tree,
                     const CFileName* link = nullptr);
