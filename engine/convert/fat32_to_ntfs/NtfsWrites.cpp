#include "engine/convert/fat32_to_ntfs/NtfsWrites.h"

#include <algorithm>
#include <cstring>

#include "engine/ntfs/WriteLayout.h"
#include "engine/write/UndoArea.h"

namespace {

const uint32_t kUnit = 512;
const uint64_t kBootUnits = ntfs::kBootFileBytes / kUnit;

}  // namespace

// Sorts what the writer hands over into the steps.
class NtfsWriteCollector : public INtfsSectorSink {
public:
    NtfsWriteCollector(NtfsWrites& writes, uint64_t lastSector, bool withLocator)
        : writes_(writes), lastSector_(lastSector), withLocator_(withLocator) {}

    void WriteSectors(uint64_t sector, const uint8_t* data, size_t bytes) override {
        const uint64_t units = bytes / kUnit;
        if (sector >= lastSector_) {
            writes_.Add(NtfsWrites::kOverFat, sector, data, bytes);
            return;
        }
        if (sector >= kBootUnits) {
            writes_.Add(NtfsWrites::kIntoFree, sector, data, bytes);
            return;
        }
        // The boot area, unit by unit; what lies past it in $Boot's cluster
        // is not written.
        for (uint64_t unit = sector; unit < sector + units && unit < kBootUnits; ++unit) {
            const uint8_t* bytesOf = data + (unit - sector) * kUnit;
            if (unit == 0)
                writes_.Add(NtfsWrites::kBootSector, 0, bytesOf, kUnit);
            else if (unit == undo::kLocatorSector && withLocator_)
                writes_.Add(NtfsWrites::kLocator, unit, nullptr, kUnit);
            else
                writes_.Add(NtfsWrites::kOverFat, unit, bytesOf, kUnit);
        }
    }

private:
    NtfsWrites& writes_;
    uint64_t lastSector_;
    bool withLocator_;
};

NtfsWrites::NtfsWrites(const NtfsVolumePlan& plan, bool withLocator, bool sizesOnly) : sizesOnly_(sizesOnly) {
    const uint64_t lastSector = (plan.geometry.totalSectors - 1) * plan.geometry.bytesPerSector / kUnit;
    NtfsWriteCollector collector(*this, lastSector, withLocator);
    WriteNtfsVolume(plan, collector);
    Sort();
}

void NtfsWrites::Add(Step step, uint64_t sector, const uint8_t* bytes, size_t length) {
    const uint32_t count = static_cast<uint32_t>(length / kUnit);
    // Much of the metadata is one byte over and over: kept as that byte.
    const bool uniform = sizesOnly_ || (bytes && std::memcmp(bytes, bytes + 1, length - 1) == 0);
    const uint8_t fill = bytes ? bytes[0] : 0;
    const size_t offset = bytes_.size();
    if (!uniform)
        bytes_.insert(bytes_.end(), bytes ? bytes : nullptr, bytes ? bytes + length : nullptr);
    if (!bytes && !sizesOnly_)
        bytes_.insert(bytes_.end(), length, 0);
    // Neighbours of one step and kind join up to the longest write the undo
    // data takes; counted apart they bound it from above.
    if (!entries_.empty() && bytes && !sizesOnly_) {
        Entry& last = entries_.back();
        const bool follows = last.step == step && last.run.sector + last.run.count == sector &&
                             last.run.count + count <= 2048 && last.uniform == uniform;
        if (follows && (uniform ? last.fill == fill : last.offset + size_t{last.run.count} * kUnit == offset)) {
            last.run.count += count;
            return;
        }
    }
    entries_.push_back(Entry{SectorRun{sector, count}, step, uniform, fill, offset});
}

void NtfsWrites::AddMove(uint64_t sector, const std::vector<uint8_t>& bytes) {
    Add(kIntoFree, sector, bytes.data(), bytes.size());
    Sort();
}

void NtfsWrites::Sort() {
    // Steps in order; within one, as they came (the writer's are ascending).
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.step < b.step; });
}

void NtfsWrites::Contents(size_t index, uint8_t* buffer) const {
    const Entry& entry = entries_[index];
    if (entry.step == kLocator) {
        std::memcpy(buffer, locator_.data(), kUnit);
        return;
    }
    if (entry.uniform)
        std::memset(buffer, entry.fill, size_t{entry.run.count} * kUnit);
    else
        std::memcpy(buffer, bytes_.data() + entry.offset, size_t{entry.run.count} * kUnit);
}
