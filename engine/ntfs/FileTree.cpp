#include "engine/ntfs/FileTree.h"

#include <algorithm>
#include <stdexcept>

#include "engine/ntfs/FileName.h"
#include "engine/ntfs/FileRecord.h"

namespace {

// Copies a structure's stored name, little-endian units, up to its first NUL
// into out (room for 255); returns the units copied.
size_t CopyUnits(const CFileName* name, char16_t* out) {
    if (!name || !name->fileName)
        return 0;
    const uint8_t* stored = name->fileName + ntfs::kFnName;
    const size_t count = name->StoredNameLength();
    size_t length = 0;
    for (; length < count; ++length) {
        const uint16_t unit = ntfs::Le16(stored + 2 * length);
        if (unit == 0)
            break;
        out[length] = static_cast<char16_t>(unit);
    }
    return length;
}

}  // namespace

FileTree::FileTree() : root_(nullptr) { root_ = NewItem(); }

FileTree::~FileTree() = default;

FILE_ITEM* FileTree::NewItem() { return arena_.New<FILE_ITEM>(); }

void FileTree::SetLinkNames(FILE_ITEM* item, std::u16string_view name, std::u16string_view dosName) {
    const size_t kMaxUnits = 255;
    if (name.size() > kMaxUnits || dosName.size() > kMaxUnits)
        throw std::length_error("an NTFS name has at most 255 units");
    item->linkNameLength = static_cast<uint8_t>(name.size());
    item->linkDosNameLength = static_cast<uint8_t>(dosName.size());
    if (name.empty() && dosName.empty()) {
        item->linkNames = nullptr;
        return;
    }
    char16_t* units =
        static_cast<char16_t*>(arena_.Allocate((name.size() + dosName.size()) * sizeof(char16_t), alignof(char16_t)));
    std::copy(name.begin(), name.end(), units);
    std::copy(dosName.begin(), dosName.end(), units + name.size());
    item->linkNames = units;
}

void FileTree::SetLinkNames(FILE_ITEM* item, const CFileName& name, const CFileName* dosName) {
    char16_t units[2 * 255];
    const size_t nameLength = CopyUnits(&name, units);
    const size_t dosLength = CopyUnits(dosName, units + nameLength);
    SetLinkNames(item, std::u16string_view(units, nameLength), std::u16string_view(units + nameLength, dosLength));
}

RunArray FileTree::RoomForRuns(size_t count) {
    RunArray array;
    array.entries = static_cast<tagDataRun_Entry*>(
        arena_.Allocate(sizeof(tagDataRun_Entry) * std::max<size_t>(count, 1), alignof(tagDataRun_Entry)));
    return array;
}

RunArray FileTree::CopyRuns(const CSList<tagDataRun_Entry>& runs) {
    RunArray array = RoomForRuns(static_cast<size_t>(runs.GetCount()));
    for (const CSList<tagDataRun_Entry>::Node* node = runs.head; node; node = node->next)
        array.entries[array.count++] = *node->item;
    return array;
}

void FileTree::KeepRecord(std::unique_ptr<CFileRecord> record) { records_.push_back(std::move(record)); }
