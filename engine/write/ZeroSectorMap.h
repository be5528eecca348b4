#pragma once
// Which of a long sequence of sectors held zeros, recorded in order and read
// back in order. The sectors a conversion writes into free space can be
// terabytes, and a bit for each would then be the largest thing a conversion
// holds; but they mostly come in long stretches of zeros or of old data.
// Blocks of 64 sectors alike are kept as a count, runs of such blocks as one
// word; a block that mixes the two as a 64-bit mask. A billion sectors of
// zeros cost one word, a mix at most a little over a bit a sector.
#include <cstddef>
#include <cstdint>
#include <vector>

class ZeroSectorMap {
public:
    // count more sectors, all zeros or none.
    void Append(bool zeros, uint64_t count);
    // Ends the recording: a block not yet full is read only after it.
    void Finish();
    uint64_t Size() const { return size_; }
    size_t MemoryBytes() const { return words_.capacity() * sizeof(uint64_t); }

    class Reader {
    public:
        explicit Reader(const ZeroSectorMap& map) : map_(map) {}
        // The sectors alike from here on, at most limit (and at least one
        // while any is left), and whether they held zeros; moves past them.
        uint64_t Next(uint64_t limit, bool* zeros);

    private:
        // Sectors of the current token from here that are zeros (or not),
        // at most limit: 0 when the next one is not.
        uint64_t AlikeHere(bool zeros, uint64_t limit) const;
        bool ZerosHere() const;
        void Advance(uint64_t count);

        const ZeroSectorMap& map_;
        size_t token_ = 0;     // index of the current token's word
        uint64_t inToken_ = 0; // sectors of it read
        uint64_t position_ = 0;
    };

private:
    // A token is one word: with the top bit set, blocks alike (bit 62: zeros;
    // below it, the number of blocks); without it, the number of masks that
    // follow it, one a block (bit i: the block's sector i held zeros).
    static const uint64_t kAlike = uint64_t{1} << 63;
    static const uint64_t kAlikeZeros = uint64_t{1} << 62;
    static const uint64_t kCountMask = kAlikeZeros - 1;
    static const uint32_t kBlockSectors = 64;

    void AddBlocks(bool zeros, uint64_t blocks);
    void AddMask(uint64_t mask);
    void EndBlock();

    std::vector<uint64_t> words_;
    size_t lastToken_ = SIZE_MAX;
    uint64_t block_ = 0;     // the block being filled
    uint32_t inBlock_ = 0;
    uint64_t size_ = 0;
};
