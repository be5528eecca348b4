#pragma once
// Where the data a conversion writes into new clusters comes from: a
// cluster of the volume (moved data, a further link's copy, the cluster
// that holds a valid length), a cluster of a compressed stream once
// decompressed, or a folder's entries made from the tree. Each kind numbers
// its recipes so that the next cluster of a file's data, a stream or a
// folder is the next number: the journal keeps a run of them as one, and the
// bytes are read again when the undo data and the writes need them, a write
// (at most 1 MiB) at a time.
//
// Every source is file data, in clusters NTFS uses, and lies where it was
// until the first write into a cluster NTFS uses. From there on the writes
// go in cluster order, so a source that the conversion itself overwrites
// (cluster 2, the root's, or a compressed file's clusters, free once it is
// decompressed and then given to directories and resident data) could be
// gone before the write that needs it: such clusters are read and kept in
// memory before the first write (Preserve). They are at most the clusters
// of directories and resident data, which grow with the number of files,
// not with the data moved.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/write/WriteJournal.h"

class NFat;
struct FILE_ITEM;
struct FileData;

namespace ntfs {
class CompressedStreamReader;
}

class DataRecipes : public ClusterMaker {
public:
    // root: the tree, to name a file whose data cannot be read; target: the
    // volume's name in messages.
    DataRecipes(NFat& fat, const FILE_ITEM* root, const std::wstring& target);
    ~DataRecipes() override;

    // The recipe of a cluster of file's data that lies at slot (ClusterMap).
    uint64_t SlotRecipe(const FileData* file, int64_t slot);
    // The recipe of cluster index (FAT32 clusters from the start) of a
    // compressed file's data as NTFS reads it.
    uint64_t StreamRecipe(const FileData* file, uint32_t index);

    // The recipe of cluster index of folder number directory, whose bytes
    // makeDirectory gives (WriteDirectory.h).
    uint64_t DirectoryRecipe(uint32_t directory, uint32_t index);
    typedef std::function<void(uint32_t directory, uint32_t index, uint8_t* out)> DirectoryMaker;
    void SetDirectoryMaker(DirectoryMaker makeDirectory) { makeDirectory_ = std::move(makeDirectory); }

    void Make(uint64_t first, uint32_t count, uint8_t* out) override;

    // Reads and keeps every source cluster of the recipes among runs
    // (CWriteJournal::Runs()) that overwritten says the conversion writes
    // (other than the recipe's own cluster). Before the first write; throws
    // MakeFailure.
    void Preserve(const std::vector<CWriteJournal::Run>& runs,
                  const std::function<bool(uint32_t cluster)>& overwritten);
    size_t PreservedClusters() const { return preserved_.size(); }

    // The sentence start for data of file that cannot be read:
    // "The data of 'name' could not be read from target (a read error of
    // the disk)".
    std::wstring UnreadableText(const FileData* file) const;

private:
    struct Stream;
    uint32_t FileIndex(const FileData* file);
    // count clusters from slot into out, through the kept copies.
    void ReadSlots(const FileData* file, int64_t slot, uint32_t count, uint8_t* out);
    bool ReadNtfsClusters(int64_t lcn, uint64_t count, uint8_t* out);
    Stream& StreamOf(uint32_t fileIndex);
    void MakeStreamCluster(uint32_t fileIndex, uint32_t index, uint8_t* out);
    void KeepSlot(const FileData* file, int64_t slot);
    [[noreturn]] void Unreadable(const FileData* file) const;

    NFat& fat_;
    const FILE_ITEM* root_;
    std::wstring target_;
    std::vector<const FileData*> files_;
    DirectoryMaker makeDirectory_;
    std::unique_ptr<Stream> stream_;  // the last compressed stream made from
    std::unordered_map<int64_t, std::vector<uint8_t>> preserved_;  // by slot
};

// The item whose data this is, searched below list; null when none.
const FILE_ITEM* ItemWithData(const FILE_ITEM* list, const FileData* data);
