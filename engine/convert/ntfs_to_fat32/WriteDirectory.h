#pragma once
// The scanned tree's directories in FAT32 form, depth first: each
// directory's chain is allocated before its subdirectories', and each
// subdirectory is laid out before its parent's entry that points to it.
// With a journal a directory's clusters are recipes: their entries are made
// again from the tree whenever the undo data or the writes need them, a
// cluster at a time, so that no directory is held in memory.
#include <cstdint>
#include <memory>
#include <vector>

class NFat;
struct FILE_ITEM;

class DirectoryRecipes {
public:
    // label: the root's volume label (kept alive by the caller), or null.
    DirectoryRecipes(NFat& fat, const char* label);
    ~DirectoryRecipes();

    // Lays out directory (the root item, or a subdirectory item) and
    // everything below it; returns its first cluster. The root gets the label
    // entry, any other directory "." and "..". File entries take their first
    // cluster from the chain planned for their data. Without a journal and
    // its recipes (NFat) each cluster is written at once.
    uint32_t Record(FILE_ITEM* directory, const FILE_ITEM* parent);

    // Cluster index of directory number directory (in the order Record met
    // them) into out, a whole cluster. Asked in order, clusters of one
    // directory follow on from the last one made.
    void Make(uint32_t directory, uint32_t index, uint8_t* out);

private:
    struct Directory {
        FILE_ITEM* item;
        const FILE_ITEM* parent;
        uint32_t first;
        std::vector<uint32_t> subdirectoryFirsts;  // in sibling order
    };
    class Stream;
    [[noreturn]] static void MakeFault(const wchar_t* what);

    NFat& fat_;
    const char* label_;
    std::vector<Directory> directories_;
    std::unique_ptr<Stream> cursor_;  // the directory made from last
    uint32_t cursorDirectory_ = 0;
    uint32_t cursorNext_ = 0;         // the next cluster it gives
};
