#include "engine/write/WriteJournal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// The length of data without its trailing zeros.
uint32_t WithoutTrailingZeros(const uint8_t* data, uint32_t bytes) {
    while (bytes > 0 && data[bytes - 1] == 0)
        --bytes;
    return bytes;
}

}  // namespace

const uint32_t* CWriteJournal::FindSlot(uint32_t cluster) const {
    const size_t page = cluster / kIndexPageSlots;
    if (page >= index_.size() || !index_[page])
        return nullptr;
    return &index_[page][cluster % kIndexPageSlots];
}

uint32_t& CWriteJournal::MakeSlot(uint32_t cluster) {
    const size_t page = cluster / kIndexPageSlots;
    if (page >= index_.size())
        index_.resize(page + 1);
    if (!index_[page])
        index_[page].reset(new uint32_t[kIndexPageSlots]());
    return index_[page][cluster % kIndexPageSlots];
}

void CWriteJournal::Add(const Entry& entry) {
    // The index holds 1 + an entry's position in 32 bits. A volume has
    // fewer than 2^28 clusters, so only a cluster recorded thousands of
    // times over could reach this.
    if (entries_.size() >= UINT32_MAX)
        throw std::length_error("too many cluster recordings");
    uint32_t& slot = MakeSlot(entry.cluster);
    if (slot == 0)
        ++distinct_;
    slot = static_cast<uint32_t>(entries_.size() + 1);
    entries_.push_back(entry);
}

void CWriteJournal::Add(uint32_t cluster, uint32_t storedBytes, const uint8_t* bytes) {
    Entry entry{};
    entry.cluster = cluster;
    entry.storedBytes = storedBytes;
    entry.bytes = bytes;
    Add(entry);
}

void CWriteJournal::RecordRecipe(uint32_t cluster, uint64_t recipe, uint32_t keptBytes) {
    if (!keepContents_) {
        Add(cluster, 0, nullptr);
        return;
    }
    Entry entry{};
    entry.cluster = cluster;
    entry.storedBytes = keptBytes;
    entry.isRecipe = 1;
    entry.recipe = recipe;
    Add(entry);
}

bool CWriteJournal::KeepHead(uint32_t cluster, uint32_t bytes) {
    const uint32_t* slot = FindSlot(cluster);
    if (!slot || *slot == 0)
        return false;
    Entry entry = entries_[*slot - 1];
    if (bytes < entry.storedBytes)
        entry.storedBytes = bytes;
    if (entry.storedBytes == 0 && !entry.isRecipe)
        entry.bytes = nullptr;
    Add(entry);
    return true;
}

bool CWriteJournal::Holds(uint32_t cluster) const {
    const uint32_t* slot = FindSlot(cluster);
    return slot && *slot != 0;
}

void CWriteJournal::Record(uint32_t cluster, const uint8_t* data, uint32_t bytes) {
    const uint32_t stored = keepContents_ ? WithoutTrailingZeros(data, bytes) : 0;
    if (stored == 0) {
        Add(cluster, 0, nullptr);
        return;
    }
    // FAT32 clusters are at most 64 KiB: one always fits a new chunk.
    if (stored > kChunkBytes - used_) {
        chunks_.emplace_back(new PageBuffer);
        chunks_.back()->Allocate(kChunkBytes);
        used_ = 0;
    }
    uint8_t* copy = static_cast<uint8_t*>(chunks_.back()->Get()) + used_;
    std::memcpy(copy, data, stored);
    used_ += stored;
    held_ += stored;
    Add(cluster, stored, copy);
}

void CWriteJournal::RecordKept(uint32_t cluster, const uint8_t* data, uint32_t bytes) {
    const uint32_t stored = keepContents_ ? WithoutTrailingZeros(data, bytes) : 0;
    Add(cluster, stored, stored ? data : nullptr);
}

std::vector<CWriteJournal::Entry> CWriteJournal::Clusters() const {
    // Of several recordings of one cluster, the last one counts.
    std::vector<Entry> unique;
    unique.reserve(distinct_);
    for (const std::unique_ptr<uint32_t[]>& slots : index_) {
        if (!slots)
            continue;
        for (size_t i = 0; i < kIndexPageSlots; ++i) {
            if (slots[i] != 0)
                unique.push_back(entries_[slots[i] - 1]);
        }
    }
    return unique;
}

void CWriteJournal::Fill(const Entry& entry, uint8_t* cluster, uint32_t clusterBytes) const {
    FillOverZeros(entry, cluster, clusterBytes, clusterBytes);
}

uint32_t CWriteJournal::FillOverZeros(const Entry& entry, uint8_t* cluster, uint32_t clusterBytes,
                                      uint32_t nonZeroBytes) const {
    if (entry.isRecipe) {
        FillRun(&entry, 1, cluster, clusterBytes, nullptr);
        return std::min<uint32_t>(entry.storedBytes, clusterBytes);
    }
    const uint32_t stored = std::min<uint32_t>(entry.storedBytes, clusterBytes);
    if (stored > 0)
        std::memcpy(cluster, entry.bytes, stored);
    const uint32_t dirty = std::min(nonZeroBytes, clusterBytes);
    if (dirty > stored)
        std::memset(cluster + stored, 0, dirty - stored);
    return stored;
}

void CWriteJournal::FillRun(const Entry* entries, uint32_t count, uint8_t* out, uint32_t clusterBytes,
                            uint32_t* nonZero) const {
    std::vector<uint64_t> recipes;
    for (uint32_t i = 0; i < count;) {
        uint8_t* cluster = out + static_cast<size_t>(i) * clusterBytes;
        if (!entries[i].isRecipe) {
            const uint32_t dirty = nonZero ? nonZero[i] : clusterBytes;
            const uint32_t stored = FillOverZeros(entries[i], cluster, clusterBytes, dirty);
            if (nonZero)
                nonZero[i] = stored;
            ++i;
            continue;
        }
        if (!maker_)
            throw std::logic_error("a recipe without a maker");
        uint32_t n = 1;
        while (i + n < count && entries[i + n].isRecipe)
            ++n;
        recipes.clear();
        for (uint32_t k = 0; k < n; ++k)
            recipes.push_back(entries[i + k].recipe);
        maker_->Make(recipes.data(), n, cluster);
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t kept = std::min<uint32_t>(entries[i + k].storedBytes, clusterBytes);
            std::memset(cluster + static_cast<size_t>(k) * clusterBytes + kept, 0, clusterBytes - kept);
            if (nonZero)
                nonZero[i + k] = kept;
        }
        i += n;
    }
}

bool CWriteJournal::Read(uint32_t cluster, uint8_t* data, uint32_t clusterBytes) const {
    const uint32_t* slot = FindSlot(cluster);
    if (!slot || *slot == 0)
        return false;
    Fill(entries_[*slot - 1], data, clusterBytes);
    return true;
}
