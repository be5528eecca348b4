#include "engine/ntfs/FileTree.h"

#include <algorithm>
#include <cwchar>
#include <new>

#include "engine/ntfs/FileName.h"
#include "engine/ntfs/FileRecord.h"

FileTree::FileTree() : root_(nullptr) { root_ = NewItem(); }

FileTree::~FileTree() = default;

FILE_ITEM* FileTree::NewItem() { return arena_.New<FILE_ITEM>(); }

std::wstring_view FileTree::CopyName(const wchar_t* text, size_t length) {
    if (length > SIZE_MAX / sizeof(wchar_t) - 1)
        throw std::bad_alloc();
    wchar_t* copy = static_cast<wchar_t*>(arena_.Allocate((length + 1) * sizeof(wchar_t), alignof(wchar_t)));
    std::memcpy(copy, text, length * sizeof(wchar_t));
    copy[length] = L'\0';
    return std::wstring_view(copy, length);
}

std::wstring_view FileTree::CopyName(const CFileName& name) {
    wchar_t text[256];
    return CopyName(text, name.CopyName(text) ? std::wcslen(text) : 0);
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
