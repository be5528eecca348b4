#include "engine/fat32/DirClusters.h"

#include <vector>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/fat32/ItemNames.h"
#include "engine/fat32/Layout.h"
#include "engine/ntfs/DirectoryScan.h"
#include "process/Log.h"

namespace {

const uint64_t kRootDirectoryRecord = 5;
const uint64_t kRootLeadBytes = 64;   // volume label and end marker
const uint64_t kOtherLeadBytes = 96;  // ".", ".." and end marker

const wchar_t kTooManyEntriesMessage[] =
    L"The folder '%s' holds too many files for FAT32: its names need %I64d directory entries, and a "
    L"FAT32 folder can hold at most 65536.\nPlease move some of its files into other folders and try again.";

}  // namespace

uint64_t DirectoryClusters(const FILE_ITEM* directory, uint32_t bytesPerCluster) {
    const bool isRoot = directory->number == kRootDirectoryRecord;
    uint64_t bytes = isRoot ? kRootLeadBytes : kOtherLeadBytes;
    for (const FILE_ITEM* item = directory->firstChild; item; item = item->nextSibling)
        bytes += ItemEntrySetSize(*item);
    const uint64_t entries = bytes / fat32::kDirEntrySize;
    if (entries > kMaxDirectoryEntries) {
        const std::wstring name = isRoot ? std::wstring(L"\\") : std::wstring(directory->linkName);
        LogWarningW(L"'%s' needs %I64d directory entries.", name.c_str(), entries);
        throw SimpleException(FormatW(kTooManyEntriesMessage, name.c_str(), entries),
                              SimpleException::kUserMessage);
    }
    return (bytes + bytesPerCluster - 1) / bytesPerCluster;
}

uint64_t CountDirClusters(FILE_ITEM* directory, uint32_t bytesPerCluster, bool recurse) {
    AssignDirectoryNames(directory->firstChild);
    uint64_t clusters = DirectoryClusters(directory, bytesPerCluster);
    if (recurse) {
        for (FILE_ITEM* item = directory->firstChild; item; item = item->nextSibling)
            if (item->isDirectory)
                clusters += CountDirClusters(item, bytesPerCluster, true);
    }
    return clusters;
}
