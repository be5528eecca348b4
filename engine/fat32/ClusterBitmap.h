#pragma once
// One bit per FAT cluster number (0 to clusterCount + 1): which clusters a
// chain already holds while the tree is read, and which the FAT marks in use
// for a converter that places new data in the free ones.
#include <cstddef>
#include <cstdint>
#include <vector>

class ClusterBitmap {
public:
    explicit ClusterBitmap(uint64_t bits = 0) : bits_(bits), words_((bits + 63) / 64, 0) {}

    uint64_t size() const { return bits_; }
    // A cluster at or past size() reads as set: nothing may be placed there.
    bool Test(uint64_t cluster) const {
        return cluster >= bits_ || (words_[cluster / 64] >> (cluster % 64) & 1) != 0;
    }
    void Set(uint64_t cluster) {
        if (cluster < bits_)
            words_[cluster / 64] |= uint64_t{1} << (cluster % 64);
    }
    // The set bits from first to last, both included.
    uint64_t CountSet(uint64_t first, uint64_t last) const;

private:
    uint64_t bits_;
    std::vector<uint64_t> words_;
};
