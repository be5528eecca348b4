/*
 * Keeps a sector image in anonymous memory and serves reads and writes as bounds-checked copies. A
 * write passes its checks first, then saves the old contents of sectors not written before, logs
 * an event, and only then copies the new bytes in. Original and WrittenSectors answer from that
 * saved state, so bytes changed directly through the Sector pointer are neither logged nor kept.
 */
#include "tests/fuzz/MemoryVolume.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Anonymous pages read as zeros until written: a large image costs only the
// pages that are touched (calloc would clear it all).
uint8_t* MapZeros(uint64_t bytes) {
    void* pages = mmap(nullptr, static_cast<size_t>(bytes), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED)
        std::abort();
    return static_cast<uint8_t*>(pages);
}

}  // namespace

MemoryVolume::MemoryVolume(uint64_t sectors)
    : sectors_(sectors), image_(MapZeros(sectors * kSectorSize), Free{sectors * kSectorSize}) {
    handle = 1;  // open, so that the base class's checks pass; never closed
}

MemoryVolume::~MemoryVolume() { handle = kNullVolumeHandle; }

void MemoryVolume::Free::operator()(uint8_t* p) const { munmap(p, static_cast<size_t>(bytes)); }

bool MemoryVolume::Inside(uint64_t firstSector, uint64_t count) const {
    // The count is cut to 32 bits as the copies cut it, so 0x100000001 is checked, and moved, as
    // 1. The first test below keeps the subtraction from wrapping, where firstSector + moved could
    // overflow. With 8 sectors, sector 7 takes a count of 1 but not 2.
    const uint64_t moved = static_cast<uint32_t>(count);
    return firstSector <= sectors_ && moved <= sectors_ - firstSector;
}

bool MemoryVolume::ReadSectors(void* buffer, uint64_t firstSector, uint64_t count) {
    CountProgress(count, true);
    if (!Inside(firstSector, count))
        return false;
    sectorsRead += static_cast<uint32_t>(count);
    std::memcpy(buffer, Sector(firstSector), static_cast<size_t>(static_cast<uint32_t>(count)) * kSectorSize);
    return true;
}

bool MemoryVolume::WriteSectors(const void* buffer, uint64_t firstSector, uint64_t count) {
    if (!writesAllowed) {
        std::fprintf(stderr, "FAULT: a write of %llu sectors at sector %llu where nothing may be written\n",
                     static_cast<unsigned long long>(count), static_cast<unsigned long long>(firstSector));
        std::abort();
    }
    if (!Inside(firstSector, count)) {
        std::fprintf(stderr, "FAULT: a write of %llu sectors at sector %llu, outside the %llu-sector volume\n",
                     static_cast<unsigned long long>(count), static_cast<unsigned long long>(firstSector),
                     static_cast<unsigned long long>(sectors_));
        std::abort();
    }
    CountProgress(count, false);
    written = true;
    const uint32_t moved = static_cast<uint32_t>(count);
    // Has to come before the memcpy, which overwrites the bytes being saved.
    KeepOriginals(firstSector, moved);
    events_.push_back(Event{firstSector, moved});
    std::memcpy(Sector(firstSector), buffer, static_cast<size_t>(static_cast<uint32_t>(count)) * kSectorSize);
    return true;
}

bool MemoryVolume::Flush() {
    events_.push_back(Event{0, 0});
    return true;
}

void MemoryVolume::KeepOriginals(uint64_t firstSector, uint32_t count) {
    for (uint64_t sector = firstSector; sector < firstSector + count; ++sector) {
        // The stored value is a byte offset, taken before the append: the third distinct sector
        // lands at 1024. A sector already present keeps its entry, so later writes never replace
        // the first contents.
        if (!originalAt_.emplace(sector, originals_.size()).second)
            continue;
        originals_.insert(originals_.end(), Sector(sector), Sector(sector) + kSectorSize);
    }
}

// The pointer may lead into originals_, which can move when a later write saves another sector, so
// don't hold it across writes.
const uint8_t* MemoryVolume::Original(uint64_t sector) const {
    const auto kept = originalAt_.find(sector);
    return kept == originalAt_.end() ? Sector(sector) : originals_.data() + kept->second;
}

std::vector<uint64_t> MemoryVolume::WrittenSectors() const {
    std::vector<uint64_t> sectors;
    sectors.reserve(originalAt_.size());
    for (const auto& kept : originalAt_)
        sectors.push_back(kept.first);
    return sectors;
}
