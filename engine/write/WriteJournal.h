#pragma once
// The data clusters a conversion writes, kept until all of them are known, so
// that the space for them can be reserved, their old contents saved in the
// undo data, and the writes made in a safe order. A cluster's new contents
// are kept as bytes (resident data, where the caller keeps them) or as a
// recipe: where its bytes come from (a cluster of the volume, a compressed
// unit, a folder of the tree), made again by a ClusterMaker each time they
// are needed.
//
// The journal holds runs, not clusters: consecutive clusters whose recipes
// are consecutive numbers (a file's data copied from consecutive clusters,
// one stream decompressed in order, a folder's clusters), or that are all
// zeros, are one run of 24 bytes. The memory held therefore follows the
// number of files and fragments, not the amount of data a conversion moves.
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
    // The whole clusters of the count recipes first, first + 1, ... into
    // out, one after another.
    virtual void Make(uint64_t first, uint32_t count, uint8_t* out) = 0;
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

    enum Kind : uint8_t {
        kBytes,   // storedBytes from bytes (one cluster), or zeros (storedBytes 0, any count)
        kRecipe,  // cluster i of the run is recipe + i, its first storedBytes bytes
        kHead,    // while recording only: keeps the head of the cluster's last recording
    };
    struct Run {
        uint32_t cluster;  // the first FAT32 cluster
        uint32_t count;
        uint32_t storedBytes : 24;  // per cluster; the rest of it is zeros
        uint32_t kind : 8;
        uint32_t order;  // of the recording, later ones win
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
    // Keeps only the first bytes of the cluster's last recording so far, the
    // rest zeros; a cluster with none gets the first bytes of recipe.
    void KeepHead(uint32_t cluster, uint32_t bytes, uint64_t recipe);
    void SetMaker(ClusterMaker* maker) { maker_ = maker; }
    // The bytes of new contents held as copies (Record): what the journal
    // costs beyond its runs. Moved data, copies and decompressed data are
    // recipes and add nothing.
    uint64_t HeldBytes() const { return held_; }

    // The queries below see every recording made before them. The first
    // one after a recording sorts the journal into runs (in one thread: the
    // journal is not shared while it is filled).

    // Every recorded cluster once, with its last recording, in ascending
    // runs that neither overlap nor touch a run they could join.
    const std::vector<Run>& Runs() const;
    // Whether the cluster was recorded.
    bool Holds(uint32_t cluster) const;
    // The index in Runs() of the run that holds the cluster, or Runs().size().
    size_t RunOf(uint32_t cluster) const;

    // count consecutive recorded clusters, the first at offset in run
    // Runs()[run], into out; with nonZero, out's cluster i is known to hold
    // zeros from nonZero[i] on: only what may differ is written, and
    // nonZero[i] becomes the bytes from its start that may now be non-zero
    // (most clusters are a small file's, so this spares clearing nearly a
    // whole cluster for each). The recipes of a run go to the maker together.
    void Fill(size_t run, uint32_t offset, uint32_t count, uint8_t* out, uint32_t clusterBytes,
              uint32_t* nonZero) const;

    // The last recording of a cluster into *data; false when it has none.
    bool Read(uint32_t cluster, uint8_t* data, uint32_t clusterBytes) const;

private:
    void Add(uint32_t cluster, Kind kind, uint32_t storedBytes, uint64_t recipe, const uint8_t* bytes);
    void Seal() const;
    void Resolve() const;

    // Recordings not yet sorted into runs_, the newest last; a recording
    // that continues the one before joins it.
    mutable std::vector<Run> log_;
    mutable std::vector<Run> runs_;
    uint32_t recordings_ = 0;
    // The stored bytes in chunks that never move, so that a run can point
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
