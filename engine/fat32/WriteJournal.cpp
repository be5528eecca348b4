#include "engine/fat32/WriteJournal.h"

#include <algorithm>
#include <cstring>

void CWriteJournal::Record(uint32_t cluster, const uint8_t* data, uint32_t clusterBytes) {
    uint32_t stored = keepContents_ ? clusterBytes : 0;
    while (stored > 0 && data[stored - 1] == 0)
        --stored;
    latest_[cluster] = entries_.size();
    if (stored == 0) {
        entries_.push_back(Entry{cluster, 0, 0});
        return;
    }
    // FAT32 clusters are at most 64 KiB: one always fits a new chunk.
    if (stored > kChunkBytes - used_) {
        chunks_.emplace_back(new uint8_t[kChunkBytes]);
        used_ = 0;
    }
    entries_.push_back(Entry{cluster, (chunks_.size() - 1) * kChunkBytes + used_, stored});
    std::memcpy(chunks_.back().get() + used_, data, stored);
    used_ += stored;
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
    const uint32_t stored = std::min(entry.storedBytes, clusterBytes);
    if (stored > 0)
        std::memcpy(cluster, chunks_[entry.offset / kChunkBytes].get() + entry.offset % kChunkBytes, stored);
    std::memset(cluster + stored, 0, clusterBytes - stored);
}

bool CWriteJournal::Read(uint32_t cluster, uint8_t* data, uint32_t clusterBytes) const {
    const auto found = latest_.find(cluster);
    if (found == latest_.end())
        return false;
    Fill(entries_[found->second], data, clusterBytes);
    return true;
}
