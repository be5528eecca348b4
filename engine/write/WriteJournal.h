#pragma once
// The data clusters a conversion writes, held in memory until all of them are
// known, so that the space for them can be reserved, their old contents saved
// in an undo file, and the writes made in a safe order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/PageMemory.h"

class CWriteJournal {
public:
    // Without contents (a dry run) only the clusters are kept: every Fill
    // and Read gives zeros.
    explicit CWriteJournal(bool keepContents = true) : keepContents_(keepContents) {}

    struct Entry {
        uint32_t cluster;      // FAT32 cluster number
        uint32_t storedBytes;  // the rest of the cluster is zeros
        const uint8_t* bytes;  // in a chunk of the journal, or where the caller keeps them
    };

    // Keeps a copy of one cluster's new contents, its first `bytes` bytes
    // (the rest zeros); trailing zeros are not stored, so that small files
    // and directories cost little memory.
    void Record(uint32_t cluster, const uint8_t* data, uint32_t bytes);
    // The same without a copy: the caller keeps data (bytes long, the rest
    // of the cluster zeros) alive and unchanged as long as the journal.
    void RecordKept(uint32_t cluster, const uint8_t* data, uint32_t bytes);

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

    // Changes length bytes at offset of a cluster's last recording, where
    // the journal holds a copy that reaches that far (Record, not
    // RecordKept); false otherwise. Every Entry already handed out sees it.
    bool Patch(uint32_t cluster, uint32_t offset, const uint8_t* bytes, uint32_t length);

    // The last recording of a cluster into *cluster; false when it has none.
    bool Read(uint32_t cluster, uint8_t* data, uint32_t clusterBytes) const;

private:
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
    bool keepContents_;
};
