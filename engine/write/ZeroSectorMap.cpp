#include "engine/write/ZeroSectorMap.h"

#include <algorithm>

void ZeroSectorMap::Append(bool zeros, uint64_t count) {
    size_ += count;
    while (count > 0) {
        if (inBlock_ == 0 && count >= kBlockSectors) {
            const uint64_t blocks = count / kBlockSectors;
            AddBlocks(zeros, blocks);
            count -= blocks * kBlockSectors;
            continue;
        }
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(count, kBlockSectors - inBlock_));
        if (zeros)
            block_ |= (take == kBlockSectors ? ~uint64_t{0} : ((uint64_t{1} << take) - 1)) << inBlock_;
        inBlock_ += take;
        count -= take;
        if (inBlock_ == kBlockSectors)
            EndBlock();
    }
}

void ZeroSectorMap::Finish() {
    // A last block cut short is kept as a mask; reading stops at Size().
    if (inBlock_ > 0)
        AddMask(block_);
    block_ = 0;
    inBlock_ = 0;
}

void ZeroSectorMap::EndBlock() {
    if (block_ == ~uint64_t{0} || block_ == 0)
        AddBlocks(block_ != 0, 1);
    else
        AddMask(block_);
    block_ = 0;
    inBlock_ = 0;
}

void ZeroSectorMap::AddBlocks(bool zeros, uint64_t blocks) {
    const uint64_t kind = kAlike | (zeros ? kAlikeZeros : 0);
    if (lastToken_ != SIZE_MAX && (words_[lastToken_] & ~kCountMask) == kind &&
        (words_[lastToken_] & kCountMask) <= kCountMask - blocks) {
        words_[lastToken_] += blocks;
        return;
    }
    lastToken_ = words_.size();
    words_.push_back(kind | blocks);
}

void ZeroSectorMap::AddMask(uint64_t mask) {
    if (lastToken_ == SIZE_MAX || (words_[lastToken_] & kAlike) != 0) {
        lastToken_ = words_.size();
        words_.push_back(0);
    }
    ++words_[lastToken_];
    words_.push_back(mask);
}

bool ZeroSectorMap::Reader::ZerosHere() const {
    const uint64_t token = map_.words_[token_];
    if ((token & kAlike) != 0)
        return (token & kAlikeZeros) != 0;
    const uint64_t mask = map_.words_[token_ + 1 + inToken_ / kBlockSectors];
    return ((mask >> (inToken_ % kBlockSectors)) & 1) != 0;
}

uint64_t ZeroSectorMap::Reader::AlikeHere(bool zeros, uint64_t limit) const {
    const uint64_t token = map_.words_[token_];
    if ((token & kAlike) != 0) {
        if (((token & kAlikeZeros) != 0) != zeros)
            return 0;
        return std::min(limit, (token & kCountMask) * kBlockSectors - inToken_);
    }
    const uint32_t bit = static_cast<uint32_t>(inToken_ % kBlockSectors);
    const uint64_t mask = map_.words_[token_ + 1 + inToken_ / kBlockSectors];
    const uint64_t same = (zeros ? mask : ~mask) >> bit;  // bit 0: this sector
    // The ones from bit 0 up: the first zero bit of same ends them.
    const uint64_t run = ~same == 0 ? 64 : static_cast<uint64_t>(__builtin_ctzll(~same));
    return std::min<uint64_t>({limit, run, kBlockSectors - bit});
}

void ZeroSectorMap::Reader::Advance(uint64_t count) {
    position_ += count;
    inToken_ += count;
    const uint64_t token = map_.words_[token_];
    const uint64_t sectors = (token & kCountMask) * kBlockSectors;
    if (inToken_ == sectors) {
        token_ += (token & kAlike) != 0 ? 1 : 1 + (token & kCountMask);
        inToken_ = 0;
    }
}

uint64_t ZeroSectorMap::Reader::Next(uint64_t limit, bool* zeros) {
    limit = std::min(limit, map_.size_ - position_);
    // Sectors still in an unfinished block are not read.
    if (limit == 0 || token_ >= map_.words_.size())
        return 0;
    *zeros = ZerosHere();
    uint64_t read = 0;
    while (read < limit && token_ < map_.words_.size()) {
        const uint64_t alike = AlikeHere(*zeros, limit - read);
        if (alike == 0)
            break;
        Advance(alike);
        read += alike;
    }
    return read;
}
