#pragma once
// The data clusters a conversion writes, kept until all of them are known, so
// that the space for them can be reserved, their old contents saved in the
// undo data, and the writes made in a safe order. A cluster's new contents
// are kept as bytes (resident data, where the caller keeps them) or as a
// recipe: where its bytes come from (a cluster of the volume, a compressed
// unit, a folder of the tree), made again by a ClusterMaker each time they
// are needed, so that the memory held does not grow with the data a
// conversion moves.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/PageMemory.h"

// Makes the clusters of recipes. Throws MakeFailure when a source cannot be
// read.
class ClusterMaker {
public:
    virtual ~ClusterMaker() {}
    // The whole clusters of count recipes into out, one after another.
    virtual void Make(const uint64_t* recipes, uint32_t count, uint8_t* out) = 0;
};

// A recipe's bytes could not be made: cause begins the sentence that says so
// ("The data of 'x' could not be read from ..."); the writes end it with
// what the volume then is. unreadData: a read of file data failed, not the
// program's own bookkeeping.
struct MakeFailure {
    std::wstring cause;
    bool unreadData = true;
};

class CWriteJournal {
public:
    // Without contents (a dry run) only the clusters are kept: every Fill
    // and Read gives zeros.
    explicit CWriteJournal(bool keepContents = true) : keepContents_(keepContents) {}

    struct Entry {
        uint32_t cluster;          // FAT32 cluster number
        uint32_t storedBytes : 31;  // the rest of the cluster is zeros
        uint32_t isRecipe : 1;
        union {
            const uint8_t* bytes;  // in a chunk of the journal, or where the caller keeps them
            uint64_t recipe;       // for the ClusterMaker
        };
    };

    // Keeps a copy of one cluster's new contents, its first `bytes` bytes
    // (the rest zeros); trailing zeros are not stored, so that zero
    // clusters cost no memory.
    void Record(uint32_t cluster, const uint8_t* data, uint32_t bytes);
    // The same without a copy: the caller keeps data (bytes long, the rest
    // of the cluster zeros) alive and unchanged as long as the journal.
    void RecordKept(uint32_t cluster, const uint8_t* data, uint32_t bytes);

    // The cluster is made from recipe when it is needed; its first
    // keptBytes bytes count, the rest is zeros.
    void RecordRecipe(uint32_t cluster, uint64_t recipe, uint32_t keptBytes);
    // Keeps only the first bytes of the cluster's last recording, the rest
    // zeros; false when it has none.
    bool KeepHead(uint32_t cluster, uint32_t bytes);
    void SetMaker(ClusterMaker* maker) { maker_ = maker; }
    // Whether the cluster was recorded.
    bool Holds(uint32_t cluster) const;
    // The bytes of new contents held as copies (Record): what the journal
    // costs beyond 16 bytes a recording and its index. Moved data, copies
    // and decompressed data are recipes and add nothing.
    uint64_t HeldBytes() const { return held_; }

    // Every cluster once, in ascending order, with the contents of its last
    // recording.
    std::vector<Entry> Clusters() const;

    // The cluster's new contents, zero-filled to clusterBytes.
    void Fill(const Entry& entry, uint8_t* cluster, uint32_t clusterBytes) const;
    // The same into a buffer known to hold zeros from nonZeroBytes on: only
    // what may differ is written. Returns the bytes from the start that may
    // now be non-zero. Most clusters are a small file's, so this spares
    // clearing nearly a whole cluster for each.
    uint32_t FillOverZeros(const Entry& entry, uint8_t* cluster, uint32_t clusterBytes,
                           uint32_t nonZeroBytes) const;
    // The clusters of count consecutive entries into out; with nonZero, per
    // cluster as FillOverZeros (nonZero[i] updated). Recipes that follow
    // one another go to the maker together.
    void FillRun(const Entry* entries, uint32_t count, uint8_t* out, uint32_t clusterBytes,
                 uint32_t* nonZero) const;

    // The last recording of a cluster into *cluster; false when it has none.
    bool Read(uint32_t cluster, uint8_t* data, uint32_t clusterBytes) const;

private:
    void Add(const Entry& entry);
    void Add(uint32_t cluster, uint32_t storedBytes, const uint8_t* bytes);
    // The cluster's slot in the index, null when its page was never made.
    const uint32_t* FindSlot(uint32_t cluster) const;
    uint32_t& MakeSlot(uint32_t cluster);

    std::vector<Entry> entries_;
    // Cluster number to 1 + the index of its last recording in entries_ (0:
    // none), in pages made as clusters are recorded. The written clusters
    // mostly lie in a few long stretches, so a cluster costs 4 bytes of index
    // there, and a page at most for one far from the others; the pages in
    // order give the clusters sorted.
    static const uint32_t kIndexPageSlots = 128;
    std::vector<std::unique_ptr<uint32_t[]>> index_;
    size_t distinct_ = 0;
    // The stored bytes in chunks that never move, so that an entry can point
    // into them: a growing single buffer would copy everything recorded so
    // far at each growth and, while it does, need twice the memory. A
    // cluster's bytes never span two chunks. Chunks are one block of page
    // memory each (PageMemory.h).
    static const size_t kChunkBytes = size_t{2} << 20;
    std::vector<std::unique_ptr<PageBuffer>> chunks_;
    size_t used_ = kChunkBytes;  // in the last chunk
    uint64_t held_ = 0;
    bool keepContents_;
    ClusterMaker* maker_ = nullptr;
};
