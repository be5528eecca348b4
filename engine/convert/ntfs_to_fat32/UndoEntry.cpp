/*
 * Prepares the root directory's entries for the undo file in two steps. Choosing the name scans
 * the root's direct children, throws if one already bears the long name, and otherwise stores the
 * first free numbered short name in the place. Building the entry set encodes that short name with
 * the place's cluster and size, so it must come second, and it can be repeated when those two
 * values change.
 */
#include "engine/convert/ntfs_to_fat32/UndoEntry.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "engine/fat32/DirEntry.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/Layout.h"

using namespace fat32;

namespace {

const char16_t kLongName[] = u"vuzazeduvu-undo.bin";
// Leaves out the terminating zero: 19 characters, which fill two long-name entries of up to 13
// each.
const size_t kLongNameLength = sizeof kLongName / sizeof kLongName[0] - 1;

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Ignores ASCII case, because FAT names differing only in case clash; kLongName itself must stay
// lower case for this to match.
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
    // The base gives way to the tail so that together they fill exactly 8 bytes: 1 makes VUZAZE~1,
    // 10 makes VUZAZ~10.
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

std::vector<uint8_t> MakeUndoEntrySet(const FILE_ITEM& root, const UndoEntryPlace& place) {
    const NtfsTimes times = {root.creationTime, root.accessTime, root.modificationTime};
    const uint32_t attributes = ntfs::kFileAttrReadOnly | ntfs::kFileAttrHidden | ntfs::kFileAttrSystem;
    uint8_t shortEntry[kDirEntrySize];
    // The long-name entries repeat this checksum of the short name, which ties them to the short
    // entry.
    const uint8_t checksum =
        EncodeShortEntry(place.shortName, attributes, times, place.firstCluster, place.size, shortEntry);
    return BuildEntrySet(shortEntry, checksum, kLongName, kLongNameLength);
}
