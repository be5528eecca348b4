#include "engine/fat32/EntrySet.h"

#include <cstring>

#include "engine/fat32/DirEntry.h"
#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/FileRecord.h"

using namespace fat32;

namespace {

const uint64_t kRootDirectoryRecord = 5;

// Times and attributes come from $STANDARD_INFORMATION, which NTFS keeps
// current for the file itself. The copies in $FILE_NAME and in directory
// entries are refreshed only for the name the file was last changed through,
// so every further hard link would carry stale ones. The UTC time stamps are
// made local DOS times later.
NtfsTimes TimesOf(const CAttr_StdInfo* info) {
    NtfsTimes times = {0, 0, 0};
    if (info) {
        times.creation = info->CreationTime();
        times.lastAccess = info->AccessTime();
        times.modification = info->ModificationTime();
    }
    return times;
}

}  // namespace

uint8_t MakeShortEntry(const ShortNameField& field, const CFileRecord& record, uint32_t firstCluster,
                       uint32_t size, uint8_t* entry32) {
    const CAttr_StdInfo* info =
        static_cast<const CAttr_StdInfo*>(record.FirstAttribute(ntfs::kSlotStandardInformation));
    // $STANDARD_INFORMATION has no directory bit; the record header says it.
    const uint32_t flags = (info ? info->FileAttributes() : 0) |
                           (record.IsDirectory() ? ntfs::kFileAttrDirectory : 0);
    return EncodeShortEntry(field, flags, TimesOf(info), firstCluster, size, entry32);
}

std::vector<uint8_t> MakeEntrySet(const FILE_ITEM& item, uint32_t firstCluster, uint32_t size) {
    uint8_t shortEntry[kDirEntrySize];
    const uint8_t checksum = MakeShortEntry(item.fatShortName, *item.record, firstCluster, size, shortEntry);
    const size_t longLength = item.fatLongEntries ? item.linkName.size() : 0;
    return BuildEntrySet(shortEntry, checksum, item.linkName.data(), longLength);
}

void MakeDotEntries(uint32_t firstCluster, const CFileRecord& directory, const CFileRecord* parent,
                    uint8_t* entries64) {
    ShortNameField blank;
    blank.fill(' ');
    uint8_t own[kDirEntrySize];
    MakeShortEntry(blank, directory, firstCluster, 0, own);
    const bool parentIsRoot = !parent || parent->number == kRootDirectoryRecord;
    MakeDotEntriesFromEntry(own, parentIsRoot ? 0 : directory.parentFirstCluster, entries64);
}

void MakeVolumeLabelEntry(const char* label, const CFileRecord& root, uint8_t* entry32) {
    uint64_t modification = 0;
    if (const CAttr_StdInfo* info =
            static_cast<const CAttr_StdInfo*>(root.FirstAttribute(ntfs::kSlotStandardInformation)))
        modification = info->ModificationTime();
    EncodeVolumeLabelEntry(label, std::strlen(label), modification, entry32);
}
