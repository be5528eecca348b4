#include "engine/convert/ntfs_to_fat32/UndoEntry.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "engine/fat32/DirEntry.h"
#include "engine/convert/ntfs_to_fat32/DirWriter.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/write/WriteJournal.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/Layout.h"

using namespace fat32;

namespace {

const char16_t kLongName[] = u"vuzazeduvu-undo.bin";
const size_t kLongNameLength = sizeof kLongName / sizeof kLongName[0] - 1;
// Stand-ins until the undo data's place is known: not zero, so that the
// journal keeps the entry's bytes up to its end.
const uint32_t kStandInCluster = 0x0FFFFFFF;
const uint32_t kStandInSize = 0xFFFFFFFF;
// Offsets in a short entry.
const uint32_t kClusterHigh = 20, kClusterLow = 26, kSize = 28;

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool IsUndoName(std::u16string_view name) {
    if (name.size() != kLongNameLength)
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (AsciiLower(name[i]) != kLongName[i])
            return false;
    return true;
}

ShortNameField NumberedShortName(unsigned n) {
    const std::string tail = "~" + std::to_string(n);
    std::string base = std::string("VUZAZEDU").substr(0, 8 - tail.size()) + tail;
    ShortNameField field;
    std::memcpy(field.data(), base.data(), 8);
    std::memcpy(field.data() + 8, "BIN", 3);
    return field;
}

}  // namespace

void ChooseUndoEntryName(const FILE_ITEM& root, UndoEntryPlace* place) {
    std::vector<ShortNameField> taken;
    for (const FILE_ITEM* item = root.firstChild; item; item = item->nextSibling) {
        if (IsUndoName(item->LinkName()))
            throw SimpleException(L"The root folder holds a file or folder named vuzazeduvu-undo.bin, the name the "
                                  L"conversion keeps its undo data under. Please rename it, or keep the undo data "
                                  L"elsewhere with --undo FILE. Nothing was written.",
                                  SimpleException::kUserMessage);
        taken.push_back(item->fatShortName);
    }
    // One more number than the root has items is always free.
    for (unsigned n = 1; n <= taken.size() + 1; ++n) {
        const ShortNameField candidate = NumberedShortName(n);
        bool used = false;
        for (const ShortNameField& name : taken)
            used = used || name == candidate;
        if (!used) {
            place->shortName = candidate;
            return;
        }
    }
}

void AppendUndoEntry(DirWriter& writer, const FILE_ITEM& root, UndoEntryPlace* place) {
    const NtfsTimes times = {root.creationTime, root.accessTime, root.modificationTime};
    const uint32_t attributes = ntfs::kFileAttrReadOnly | ntfs::kFileAttrHidden | ntfs::kFileAttrSystem;
    uint8_t shortEntry[kDirEntrySize];
    const uint8_t checksum =
        EncodeShortEntry(place->shortName, attributes, times, kStandInCluster, kStandInSize, shortEntry);
    const std::vector<uint8_t> set = BuildEntrySet(shortEntry, checksum, kLongName, kLongNameLength);
    const size_t longBytes = set.size() - kDirEntrySize;
    writer.Append(set.data(), longBytes);
    // A full buffer goes out with the next bytes, which then start the
    // chain's next cluster.
    if (writer.used == writer.capacity) {
        place->cluster = writer.fat->fat[writer.current];
        place->offset = 0;
    } else {
        place->cluster = writer.current;
        place->offset = writer.used;
    }
    writer.Append(set.data() + longBytes, kDirEntrySize);
}

void PatchUndoEntry(CWriteJournal& journal, const UndoEntryPlace& place, uint32_t firstCluster, uint32_t size) {
    uint8_t field[4];
    putLe16(field, firstCluster >> 16);
    bool patched = journal.Patch(place.cluster, place.offset + kClusterHigh, field, 2);
    putLe16(field, firstCluster & 0xFFFF);
    patched = patched && journal.Patch(place.cluster, place.offset + kClusterLow, field, 2);
    putLe32(field, size);
    patched = patched && journal.Patch(place.cluster, place.offset + kSize, field, 4);
    if (!patched)
        ThrowWriteFault(L"the root folder's entry for the undo data was not where it was written");
}
