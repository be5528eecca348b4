#pragma once
// The data clusters a conversion writes, held in memory until all of them are
// known, so that the space for them can be reserved, their old contents saved
// in an undo file, and the writes made in a safe order.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CWriteJournal {
public:
    struct Entry {
        uint32_t cluster;     // FAT32 cluster number
        size_t offset;        // of the stored bytes in the journal
        uint32_t storedBytes; // the rest of the cluster is zeros
    };

    // Keeps a copy of one cluster's new contents; trailing zeros are not
    // stored, so that small files and directories cost little memory.
    void Record(uint32_t cluster, const uint8_t* data, uint32_t clusterBytes);

    // Every cluster once, in ascending order, with the contents of its last
    // recording.
    std::vector<Entry> Clusters() const;

    // The cluster's new contents, zero-filled to clusterBytes.
    void Fill(const Entry& entry, uint8_t* cluster, uint32_t clusterBytes) const;

    // The last recording of a cluster into *cluster; false when it has none.
    bool Read(uint32_t cluster, uint8_t* data, uint32_t clusterBytes) const;

private:
    std::vector<Entry> entries_;
    std::vector<uint8_t> bytes_;
    std::unordered_map<uint32_t, size_t> latest_;  // cluster -> its last entry
};
