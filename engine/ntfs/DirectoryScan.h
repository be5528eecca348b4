#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "common/SList.h"
#include "common/ShCount.h"

class CFileRecord;
class CAttr_FileName;
class CIndexEntry;
class CNTFSVolume;

// A node of the scanned directory tree. Each node owns its member's parsed
// record, its first child and its next sibling.
struct FILE_ITEM {
    explicit FILE_ITEM(CFileRecord* record) : record(record), firstChild(nullptr), nextSibling(nullptr) {}

    CFileRecord* record;
    FILE_ITEM* firstChild;
    FILE_ITEM* nextSibling;
    // The directory entry through which the scan reached this item. A record
    // with hard links is reached once per link, and each link has its own
    // name (and at most the DOS name paired with it in the same directory).
    std::wstring linkName;
    uint8_t linkNameSpace = 0;
    uint64_t linkParent = 0;  // record number of the directory holding the link
    // The FAT32 names, given when the item's directory is planned and used
    // again when it is written: the 8.3 name field, and whether long-name
    // entries spell linkName beside it.
    std::array<uint8_t, 11> fatShortName{};
    bool fatLongEntries = false;
};

// The DOS name that pairs with the item's link: only a Win32 link has one,
// the DOS $FILE_NAME of the record in the same directory. Null otherwise
// (a name that is both, a POSIX link, or no DOS name there).
const CAttr_FileName* LinkDosName(const FILE_ITEM& item);

// Members kept in the tree that are files, and directories (the root not
// counted). The caller resets them before a scan.
extern int32_t totalfiles;
extern int32_t totaldirectories;

// What a scan accepts beyond what it always does.
struct ScanOptions {
    // Keep members whose only names are POSIX names (as Linux NTFS drivers
    // write them) instead of refusing the volume. The FAT32 side then checks
    // that FAT can hold those names and generates their short names.
    bool posixOnlyNames = false;
};

// Appends the members of a directory (its record parsed with the root
// directory mask or the scanned-record mask) as children of item, depth
// first. Throws SimpleException (code 1) with a sentence for the user when
// the volume holds something that cannot be converted without loss; the tree
// built so far stays with its owner.
void ScanDirectory(CFileRecord* directory, CNTFSVolume* volume, FILE_ITEM* item,
                   const ScanOptions& options = ScanOptions());
// Handles one list of index entries; last is the directory's last child so far.
void ScanEntries(FILE_ITEM* parent, FILE_ITEM** last, CSList<CIndexEntry>& entries, CNTFSVolume* volume,
                 const ScanOptions& options = ScanOptions());
// Copies flags and times from the directory entry into the record's Win32,
// DOS and Win32-and-DOS names: the FAT32 directory takes them from there.
void RefreshNamesFromIndex(CFileRecord* record, CIndexEntry* entry);
// Logs a record whose runs cover less than its data size.
void CheckRunLength(CFileRecord* record);
// Frees a sibling chain with everything below it and all records.
void FreeTree(FILE_ITEM* item);

typedef void (*FileTreeDeleter)(FILE_ITEM*);
typedef ShCount<FILE_ITEM, FileTreeDeleter> FileTreeHolder;
