#include "engine/fat32/FatTree.h"

FatTree::FatTree() {
    items_.emplace_back();
    items_[0].attributes = 0x10;
    lastChild_.push_back(FatItem::kNone);
}

std::u16string FatTree::Name(uint32_t index) const {
    const FatItem& item = items_[index];
    return std::u16string(names_.data() + item.nameStart, item.nameLength);
}

std::wstring FatTree::WideName(uint32_t index) const {
    const FatItem& item = items_[index];
    return std::wstring(names_.begin() + item.nameStart, names_.begin() + item.nameStart + item.nameLength);
}

std::wstring FatTree::Path(uint32_t index) const {
    // Depth is bounded by the item count: every parent has a lower index.
    std::vector<uint32_t> chain;
    for (uint32_t at = index; at != kRoot && at < items_.size(); at = items_[at].parent)
        chain.push_back(at);
    std::wstring path;
    for (size_t i = chain.size(); i-- > 0;) {
        if (!path.empty())
            path += L'/';
        path += WideName(chain[i]);
    }
    return path;
}

bool FatTree::HasRoomFor(size_t nameLength) const {
    // Runs need no check: there are no more of them than clusters, at most 2^28.
    const uint64_t limit = UINT32_MAX - 1;
    return items_.size() < limit && uint64_t{names_.size()} + nameLength < limit;
}

uint32_t FatTree::AddChild(uint32_t parent, const FatItem& item, const char16_t* name, size_t nameLength) {
    const uint32_t index = static_cast<uint32_t>(items_.size());
    items_.push_back(item);
    FatItem& added = items_.back();
    added.parent = parent;
    added.firstChild = added.nextSibling = FatItem::kNone;
    added.nameStart = static_cast<uint32_t>(names_.size());
    added.nameLength = static_cast<uint16_t>(nameLength);
    names_.insert(names_.end(), name, name + nameLength);
    lastChild_.push_back(FatItem::kNone);
    if (lastChild_[parent] == FatItem::kNone)
        items_[parent].firstChild = index;
    else
        items_[lastChild_[parent]].nextSibling = index;
    lastChild_[parent] = index;
    return index;
}

void FatTree::SetRuns(uint32_t index, const std::vector<FatRun>& runs) {
    items_[index].firstRun = static_cast<uint32_t>(runs_.size());
    items_[index].runCount = static_cast<uint32_t>(runs.size());
    runs_.insert(runs_.end(), runs.begin(), runs.end());
}

size_t FatTree::MemoryBytes() const {
    return items_.capacity() * sizeof(FatItem) + lastChild_.capacity() * sizeof(uint32_t) +
           names_.capacity() * sizeof(char16_t) + runs_.capacity() * sizeof(FatRun);
}

void FatTree::Compact() {
    std::vector<uint32_t>().swap(lastChild_);
    items_.shrink_to_fit();
    names_.shrink_to_fit();
    runs_.shrink_to_fit();
}
