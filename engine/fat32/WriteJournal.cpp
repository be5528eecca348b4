#include "engine/fat32/WriteJournal.h"

#include <algorithm>
#include <cstring>

namespace {

// The length of data without its trailing zeros.
uint32_t WithoutTrailingZeros(const uint8_t* data, uint32_t bytes) {
    while (bytes > 0 && data[bytes - 1] == 0)
        --bytes;
    return bytes;
}

}  // namespace

void CWriteJournal::Record(uint32_t cluster, const uint8_t* data, uint32_t bytes) {
    const uint32_t stored = keepContents_ ? WithoutTrailingZeros(data, bytes) : 0;
    latest_[cluster] = entries_.size();
    if (stored == 0) {
        entries_.push_back(Entry{cluster, 0, 0, nullptr});
        return;
    }
    // FAT32 clusters are at most 64 KiB: one always fits a new chunk.
    if (stored > kChunkBytes - used_) {
        chunks_.emplace_back(new PageBuffer);
        chunks_.back()->Allocate(kChunkBytes);
        used_ = 0;
    }
    entries_.push_back(Entry{cluster, (chunks_.size() - 1) * kChunkBytes + used_, stored, nullptr});
    std::memcpy(static_cast<uint8_t*>(chunks_.back()->Get()) + used_, data, stored);
    used_ += stored;
}

void CWriteJournal::RecordKept(uint32_t cluster, const uint8_t* data, uint32_t bytes) {
    const uint32_t stored = keepContents_ ? WithoutTrailingZeros(data, bytes) : 0;
    latest_[cluster] = entries_.size();
    entries_.push_back(Entry{cluster, 0, stored, stored ? data : nullptr});
}

std::vector<CWriteJournal::Entry> CWriteJournal::Clusters() const {
    // Of several recordings of one cluster, the last one counts.
    std::vector<Entry> unique;
    unique.reserve(latest_.size());
    for (const auto& last : latest_)
        unique.push_back(entries_[last.second]);
    std::sort(unique.begin(), unique.end(), [](const Entry& a, const Entry& b) { return a.cluster < b.cluster; });
    return unique;
}

void CWriteJournal::Fill(const Entry& entry, uint8_t* cluster, uint32_t clusterBytes) const {
    FillOverZeros(entry, cluster, clusterBytes, clusterBytes);
}

uint32_t CWriteJournal::FillOverZeros(const Entry& entry, uint8_t* cluster, uint32_t clusterBytes,
                                      uint32_t nonZeroBytes) const {
    const uint32_t stored = std::min(entry.storedBytes, clusterBytes);
    if (stored > 0)
        std::memcpy(cluster,
                    entry.kept ? entry.kept
                               : static_cast<const uint8_t*>(chunks_[entry.offset / kChunkBytes]->Get()) +
                                     entry.offset % kChunkBytes,
                    stored);
    const uint32_t dirty = std::min(nonZeroBytes, clusterBytes);
    if (dirty > stored)
        std::memset(cluster + stored, 0, dirty - stored);
    return stored;
}

bool CWriteJournal::Read(uint32_t cluster, uint8_t* data, uint32_t clusterBytes) const {
    const auto found = latest_.find(cluster);
    if (found == latest_.end())
        return false;
    Fill(entries_[found->second], data, clusterBytes);
    return true;
}
