#include "engine/convert/ntfs_to_fat32/EntrySet.h"

#include <cstring>

#include "engine/fat32/DirEntry.h"
#include "engine/ntfs/DirectoryScan.h"

using namespace fat32;

namespace {

const uint64_t kRootDirectoryRecord = 5;

// Times and attributes come from $STANDARD_INFORMATION, which NTFS keeps
// current for the file itself. The copies in $FILE_NAME and in directory
// entries are refreshed only for the name the file was last changed through,
// so every further hard link would carry stale ones. The UTC time stamps are
// made local DOS times later.
NtfsTimes TimesOf(const FILE_ITEM& item) {
    NtfsTimes times = {0, 0, 0};
    times.creation = item.creationTime;
    times.lastAccess = item.accessTime;
    times.modification = item.modificationTime;
    return times;
}

}  // namespace

uint8_t MakeShortEntry(const ShortNameField& field, const FILE_ITEM& item, uint32_t firstCluster, uint32_t size,
                       uint8_t* entry32) {
    // The record header says what is a directory. $STANDARD_INFORMATION has
    // no directory bit, and one a damaged record sets there must not make
    // FAT read a file's data as directory entries.
    const uint32_t flags = (item.fileAttributes & ~ntfs::kFileAttrDirectory) |
                           (item.isDirectory ? ntfs::kFileAttrDirectory : 0);
    return EncodeShortEntry(field, flags, TimesOf(item), firstCluster, size, entry32);
}

std::vector<uint8_t> MakeEntrySet(const FILE_ITEM& item, uint32_t firstCluster, uint32_t size) {
    uint8_t shortEntry[kDirEntrySize];
    const uint8_t checksum = MakeShortEntry(item.fatShortName, item, firstCluster, size, shortEntry);
    const std::u16string_view longName = item.fatLongEntries ? item.LinkName() : std::u16string_view();
    return BuildEntrySet(shortEntry, checksum, longName.data(), longName.size());
}

void MakeDotEntries(uint32_t firstCluster, const FILE_ITEM& directory, const FILE_ITEM* parent, uint8_t* entries64) {
    ShortNameField blank;
    blank.fill(' ');
    uint8_t own[kDirEntrySize];
    MakeShortEntry(blank, directory, firstCluster, 0, own);
    const bool parentIsRoot = !parent || parent->number == kRootDirectoryRecord;
    MakeDotEntriesFromEntry(own, parentIsRoot ? 0 : directory.parentFirstCluster, entries64);
}

void MakeVolumeLabelEntry(const char* label, const FILE_ITEM& root, uint8_t* entry32) {
    EncodeVolumeLabelEntry(label, std::strlen(label), root.modificationTime, entry32);
}
