#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "common/Arena.h"
#include "engine/ntfs/DirectoryScan.h"

class CFileName;
class CFileRecord;

// The scanned directory tree. Its items, their names, resident bytes and
// runs live in one arena, so that a million of them cost no allocation each
// and go at once with the tree. Names are kept as NTFS stores them, UTF-16
// code units, two bytes each on every platform.
class FileTree {
public:
    FileTree();
    ~FileTree();
    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;

    FILE_ITEM* Root() const { return root_; }
    FILE_ITEM* NewItem();
    // Keeps the item's link name and the DOS name paired with it (empty for
    // none) as one copy in the tree. Throws std::length_error for a name
    // longer than the 255 units NTFS can store.
    void SetLinkNames(FILE_ITEM* item, std::u16string_view name, std::u16string_view dosName);
    // The same from an index entry's or $FILE_NAME's names (dosName may be
    // null), each up to a NUL a damaged name may hold.
    void SetLinkNames(FILE_ITEM* item, const CFileName& name, const CFileName* dosName);
    // A copy of count bytes (null for none).
    const uint8_t* CopyBytes(const uint8_t* bytes, size_t count) { return arena_.Copy(bytes, count); }
    // Room for count runs and at least one, none of them set yet.
    RunArray RoomForRuns(size_t count);
    // A copy of the runs, with room for at least one run.
    RunArray CopyRuns(const CSList<tagDataRun_Entry>& runs);
    // Keeps a record as long as the tree (a compressed stream's).
    void KeepRecord(std::unique_ptr<CFileRecord> record);

private:
    Arena arena_;
    FILE_ITEM* root_;
    std::vector<std::unique_ptr<CFileRecord>> records_;
};
