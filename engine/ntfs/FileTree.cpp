#include "engine/ntfs/FileTree.h"

#include <new>

namespace {

// Items hold the runs and compressed records of their data outside the
// arena; those go item by item (a directory is never deeper than the scan
// allows, so the recursion is bounded).
void DestroyItems(FILE_ITEM* item) {
    while (item) {
        FILE_ITEM* next = item->nextSibling;
        DestroyItems(item->firstChild);
        item->~FILE_ITEM();
        item = next;
    }
}

}  // namespace

FileTree::FileTree() : root_(nullptr) { root_ = NewItem(); }

FileTree::~FileTree() { DestroyItems(root_); }

FILE_ITEM* FileTree::NewItem() { return new (arena_.Allocate(sizeof(FILE_ITEM), alignof(FILE_ITEM))) FILE_ITEM(); }

std::wstring_view FileTree::CopyName(const wchar_t* text, size_t length) {
    if (length > SIZE_MAX / sizeof(wchar_t) - 1)
        throw std::bad_alloc();
    wchar_t* copy = static_cast<wchar_t*>(arena_.Allocate((length + 1) * sizeof(wchar_t), alignof(wchar_t)));
    std::memcpy(copy, text, length * sizeof(wchar_t));
    copy[length] = L'\0';
    return std::wstring_view(copy, length);
}
