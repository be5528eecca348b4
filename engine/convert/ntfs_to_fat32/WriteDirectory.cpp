#include "engine/convert/ntfs_to_fat32/WriteDirectory.h"

#include <vector>

#include "common/Utf.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/DirClusters.h"
#include "engine/convert/ntfs_to_fat32/DirWriter.h"
#include "engine/convert/ntfs_to_fat32/EntrySet.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/convert/ntfs_to_fat32/Relocation.h"
#include "engine/convert/ntfs_to_fat32/UndoEntry.h"
#include "engine/ntfs/DirectoryScan.h"
#include "process/Log.h"

using namespace fat32;

namespace {

const uint64_t kRootDirectoryRecord = 5;

// A first cluster that planning did not give the file (data still in the
// system area) would make its entry point at someone else's clusters.
[[noreturn]] void PlanningFault(const FILE_ITEM& item) {
    LogErrorW(L"'%s' has no planned first cluster.", Utf16ToWide(item.LinkName()).c_str());
    ThrowWriteFault(FormatW(L"the file '%s' has no place in the FAT32 data area", Utf16ToWide(item.LinkName()).c_str()));
}

// First cluster and size of a file's entry.
void FileChain(const FILE_ITEM& item, const NFat& fat, uint32_t* first, uint32_t* size) {
    *first = 0;
    *size = 0;
    const FileData& data = item.data;
    if (data.kind == FileData::kNone)
        return;  // no unnamed data: an empty file
    *size = static_cast<uint32_t>(data.size);
    if (data.kind == FileData::kResident) {
        *first = data.residentFirstCluster;
        return;
    }
    if (data.runs.empty())
        return;
    const int64_t n = fat.FatNumber(data.runs.entries[0].runLcn);
    if (n < 0 || !fat.IsDataCluster(static_cast<uint64_t>(n)))
        PlanningFault(item);
    *first = static_cast<uint32_t>(n);
}

}  // namespace

uint32_t WriteDirectory(FILE_ITEM* directory, NFat& fat, const FILE_ITEM* parent, const char* label) {
    // The names planning gave decide the size, as they did in the plan.
    const bool isRoot = directory->number == kRootDirectoryRecord;
    const uint32_t extra = isRoot && fat.undoEntry.wanted ? kUndoEntryBytes : 0;
    const uint32_t clusters = static_cast<uint32_t>(DirectoryClusters(directory, fat.BytesPerCluster(), extra));
    const uint32_t first = fat.AllocClusters(clusters);
    DirWriter writer(fat, first);

    if (isRoot) {
        if (label) {
            uint8_t entry[kDirEntrySize];
            MakeVolumeLabelEntry(label, *directory, entry);
            writer.Append(entry, sizeof entry);
        }
        if (extra)
            AppendUndoEntry(writer, *directory, &fat.undoEntry);
    } else {
        uint8_t dots[2 * kDirEntrySize];
        MakeDotEntries(first, *directory, parent, dots);
        writer.Append(dots, sizeof dots);
    }

    for (FILE_ITEM* item = directory->firstChild; item; item = item->nextSibling) {
        uint32_t itemFirst = 0, size = 0;
        if (item->isDirectory) {
            item->parentFirstCluster = first;
            itemFirst = WriteDirectory(item, fat, directory, nullptr);
        } else {
            FileChain(*item, fat, &itemFirst, &size);
        }
        const std::vector<uint8_t> set = MakeEntrySet(*item, itemFirst, size);
        writer.Append(set.data(), set.size());
    }
    const uint8_t endMarker[kDirEntrySize] = {};
    writer.Append(endMarker, sizeof endMarker);
    return writer.Flush();
}
