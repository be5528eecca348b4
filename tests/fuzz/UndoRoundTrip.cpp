#include "tests/fuzz/UndoRoundTrip.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/fat32/Layout.h"
#include "engine/write/UndoArea.h"
#include "tests/fuzz/NtfsFreeSectors.h"

using fat32::le32;

namespace {

const uint32_t kSector = CVolumeDevice::kSectorSize;
// Locator: first run's sector (u64) and count (u32). Link: the next run's.
const size_t kLocatorFirstSector = 16, kLocatorFirstCount = 24;
const size_t kLinkNextSector = 8, kLinkNextCount = 16;
const char kLocatorMagic[] = "VZUNDOLC";
const char kLinkMagic[] = "VZUNDLNK";

uint64_t Le64(const uint8_t* p) { return le32(p) | uint64_t{le32(p + 4)} << 32; }

bool AllZeros(const uint8_t* sector) {
    for (uint32_t i = 0; i < kSector; ++i)
        if (sector[i] != 0)
            return false;
    return true;
}

}  // namespace

bool ReadUndoRuns(const MemoryVolume& volume, std::vector<UndoRun>* runs, std::string* fault) {
    runs->clear();
    const uint8_t* locator = volume.Sector(undo::kLocatorSector);
    if (std::memcmp(locator, kLocatorMagic, 8) != 0) {
        *fault = "no locator of the undo data at sector 15";
        return false;
    }
    uint64_t sector = Le64(locator + kLocatorFirstSector);
    uint64_t count = le32(locator + kLocatorFirstCount);
    // Runs do not overlap, so there are never more than sectors in the volume.
    while (count != 0) {
        if (sector >= volume.Sectors() || count > volume.Sectors() - sector || runs->size() >= volume.Sectors()) {
            *fault = "a run of the undo data outside the volume, at sector " + std::to_string(sector);
            return false;
        }
        const uint8_t* link = volume.Sector(sector);
        if (std::memcmp(link, kLinkMagic, 8) != 0) {
            *fault = "no link at the start of the undo data's run at sector " + std::to_string(sector);
            return false;
        }
        runs->push_back(UndoRun{sector, count});
        sector = Le64(link + kLinkNextSector);
        count = le32(link + kLinkNextCount);
    }
    return true;
}

std::string CheckUndone(const MemoryVolume& volume, const NtfsFreeSectors& ntfsFree, const std::vector<UndoRun>& runs) {
    // Sectors of the runs that keep the stream after the undo.
    std::unordered_set<uint64_t> streamKept;
    for (const UndoRun& run : runs) {
        bool heldZeros = true;
        for (uint64_t i = 0; i < run.count && heldZeros; ++i)
            heldZeros = AllZeros(volume.Original(run.sector + i));
        if (heldZeros)
            continue;
        for (uint64_t i = 0; i < run.count; ++i)
            streamKept.insert(run.sector + i);
    }
    std::vector<uint64_t> written = volume.WrittenSectors();
    std::sort(written.begin(), written.end());
    for (uint64_t sector : written) {
        const uint8_t* old = volume.Original(sector);
        if (std::memcmp(volume.Sector(sector), old, kSector) == 0)
            continue;
        if (ntfsFree.Free(sector) && (!AllZeros(old) || streamKept.count(sector) != 0))
            continue;
        return "sector " + std::to_string(sector) + (ntfsFree.Free(sector) ? " (NTFS-free, held zeros)" : "") +
               " is not back to its old contents after the undo";
    }
    return std::string();
}
