#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "common/SList.h"
#include "engine/ntfs/ItemSummary.h"
#include "engine/ntfs/Layout.h"

class CFileRecord;
class CIndexEntry;
class CNTFSVolume;

class FileTree;

// A node of the scanned directory tree: what the FAT32 side needs of one
// member (ItemSummary.h). Nodes, their names and resident bytes belong to
// their FileTree (FileTree.h).
// A million of them are kept at once: fields are ordered so that none needs
// padding, and the names are kept beside them, not in them.
struct FILE_ITEM {
    FILE_ITEM* firstChild = nullptr;
    FILE_ITEM* nextSibling = nullptr;
    uint64_t number = ntfs::kNoRecord;  // the member's MFT record
    // From $STANDARD_INFORMATION, which NTFS keeps current for the file
    // itself: its UTC FILETIME stamps and attribute flags (all 0 without one).
    uint64_t creationTime = 0;
    uint64_t modificationTime = 0;
    uint64_t accessTime = 0;
    FileData data;  // a file's unnamed $DATA; kNone for a directory
    // The names of the directory entry through which the scan reached this
    // item, as NTFS stores them (UTF-16 code units): the link's own name,
    // then the DOS name paired with it, one after the other in the tree
    // (FileTree::SetLinkNames). A record with hard links is reached once per
    // link, and each link has its own name (and at most the DOS name paired
    // with it in the same directory). Null while both are empty.
    const char16_t* linkNames = nullptr;
    uint32_t fileAttributes = 0;
    uint32_t parentFirstCluster = 0;  // a directory's parent's chain, kept by the FAT32 writer
    // The FAT32 names, given when the item's directory is planned and used
    // again when it is written: the 8.3 name field, and whether long-name
    // entries spell the link's name beside it.
    std::array<uint8_t, 11> fatShortName{};
    bool fatLongEntries = false;
    uint8_t linkNameSpace = 0;
    bool isDirectory = false;
    // NTFS names have at most 255 units.
    uint8_t linkNameLength = 0;
    uint8_t linkDosNameLength = 0;

    std::u16string_view LinkName() const { return std::u16string_view(linkNames, linkNameLength); }
    // The DOS name paired with a Win32 link; empty for any other link.
    std::u16string_view LinkDosName() const {
        return std::u16string_view(linkNames + linkNameLength, linkDosNameLength);
    }
};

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
// directory mask or the scanned-record mask) as children of item, a node of
// tree, depth first, each summarized from its record (ItemSummary.h). Throws
// SimpleException (code 1) with a sentence for the user when the volume holds
// something that cannot be converted without loss; the tree built so far
// stays with its owner.
void ScanDirectory(CFileRecord* directory, CNTFSVolume* volume, FileTree& tree, FILE_ITEM* item,
                   const ScanOptions& options = ScanOptions());
// Logs a record whose runs cover less than its data size.
void CheckRunLength(CFileRecord* record);
