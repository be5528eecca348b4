#include "engine/fat32/EntrySet.h"

#include <cstring>

#include "engine/fat32/DirEntry.h"
#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/FileRecord.h"

using namespace fat32;

namespace {

const uint64_t kRootDirectoryRecord = 5;

// The UTC time stamps as the record stores them; DOS times are made local later.
NtfsTimes TimesOf(const CAttr_FileName* name) {
    NtfsTimes times = {0, 0, 0};
    if (name && name->fileName) {
        times.creation = ntfs::Le64(name->fileName + ntfs::kFnCreationTime);
        times.lastAccess = ntfs::Le64(name->fileName + ntfs::kFnAccessTime);
        times.modification = ntfs::Le64(name->fileName + ntfs::kFnModificationTime);
    }
    return times;
}

}  // namespace

uint8_t MakeShortEntry(const ShortNameField& field, const CAttr_FileName* fileName, uint32_t firstCluster,
                       uint32_t size, uint8_t* entry32) {
    const uint32_t flags = fileName ? fileName->Flags() : 0;
    return EncodeShortEntry(field, flags, TimesOf(fileName), firstCluster, size, entry32);
}

std::vector<uint8_t> MakeEntrySet(const ItemName& name, uint32_t firstCluster, uint32_t size) {
    uint8_t shortEntry[kDirEntrySize];
    const uint8_t checksum = MakeShortEntry(name.shortName, name.source, firstCluster, size, shortEntry);
    return BuildEntrySet(shortEntry, checksum, name.longName.data(), name.longName.size());
}

void MakeDotEntries(uint32_t firstCluster, const CFileRecord& directory, const CFileRecord* parent,
                    uint8_t* entries64) {
    ShortNameField blank;
    blank.fill(' ');
    uint8_t own[kDirEntrySize];
    MakeShortEntry(blank, EntrySourceName(directory), firstCluster, 0, own);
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
