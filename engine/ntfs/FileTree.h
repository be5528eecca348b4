#pragma once
#include <string_view>

#include "common/Arena.h"
#include "engine/ntfs/DirectoryScan.h"

// The scanned directory tree. Its items, their names and their resident
// bytes live in one arena, so that a million of them cost no allocation
// each and go at once with the tree.
class FileTree {
public:
    FileTree();
    ~FileTree();
    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;

    FILE_ITEM* Root() const { return root_; }
    FILE_ITEM* NewItem();
    // A NUL-terminated copy of text that lives as long as the tree.
    std::wstring_view CopyName(const wchar_t* text, size_t length);
    // A copy of count bytes (null for none).
    const uint8_t* CopyBytes(const uint8_t* bytes, size_t count) { return arena_.Copy(bytes, count); }

private:
    Arena arena_;
    FILE_ITEM* root_;
};
