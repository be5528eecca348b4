#include "engine/convert/ntfs_to_fat32/DirClusters.h"

#include <vector>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/ItemNames.h"
#include "engine/convert/ntfs_to_fat32/ParallelNaming.h"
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

// The directory and every directory below it, each before its subdirectories,
// which follow in sibling order.
std::vector<FILE_ITEM*> DirectoriesInTreeOrder(FILE_ITEM* top) {
    std::vector<FILE_ITEM*> directories{top};
    std::vector<FILE_ITEM*> pending{top->firstChild};  // per level: the next sibling to look at
    while (!pending.empty()) {
        FILE_ITEM* item = pending.back();
        while (item && !item->isDirectory)
            item = item->nextSibling;
        if (!item) {
            pending.pop_back();
            continue;
        }
        pending.back() = item->nextSibling;
        directories.push_back(item);
        pending.push_back(item->firstChild);
    }
    return directories;
}

// Clusters of a directory whose items' entry sets take itemBytes.
uint64_t ClustersWithItems(const FILE_ITEM* directory, uint64_t itemBytes, uint32_t bytesPerCluster,
                           uint32_t rootExtraBytes) {
    const bool isRoot = directory->number == kRootDirectoryRecord;
    const uint64_t bytes = (isRoot ? kRootLeadBytes + rootExtraBytes : kOtherLeadBytes) + itemBytes;
    const uint64_t entries = bytes / fat32::kDirEntrySize;
    if (entries > kMaxDirectoryEntries) {
        const std::wstring name = isRoot ? std::wstring(L"\\") : Utf16ToWide(directory->LinkName());
        LogWarningW(L"'%s' needs %I64d directory entries.", name.c_str(), entries);
        throw SimpleException(FormatW(kTooManyEntriesMessage, name.c_str(), entries),
                              SimpleException::kUserMessage);
    }
    return (bytes + bytesPerCluster - 1) / bytesPerCluster;
}

}  // namespace

uint64_t DirectoryClusters(const FILE_ITEM* directory, uint32_t bytesPerCluster, uint32_t rootExtraBytes) {
    uint64_t itemBytes = 0;
    for (const FILE_ITEM* item = directory->firstChild; item; item = item->nextSibling)
        itemBytes += ItemEntrySetSize(*item);
    return ClustersWithItems(directory, itemBytes, bytesPerCluster, rootExtraBytes);
}

uint64_t CountDirClusters(FILE_ITEM* directory, uint32_t bytesPerCluster, bool recurse, uint32_t rootExtraBytes) {
    if (!recurse) {
        const uint64_t itemBytes = AssignDirectoryNames(directory->firstChild);
        return ClustersWithItems(directory, itemBytes, bytesPerCluster, rootExtraBytes);
    }
    const std::vector<FILE_ITEM*> directories = DirectoriesInTreeOrder(directory);
    const std::vector<uint64_t> named = NameQuietDirectories(directories);
    // The rest in tree order, so that a refusal is the one the user would
    // meet first, logged alone.
    uint64_t clusters = 0;
    for (size_t i = 0; i < directories.size(); ++i) {
        const uint64_t itemBytes =
            named[i] != kNotNamed ? named[i] : AssignDirectoryNames(directories[i]->firstChild);
        clusters += ClustersWithItems(directories[i], itemBytes, bytesPerCluster, rootExtraBytes);
    }
    return clusters;
}
