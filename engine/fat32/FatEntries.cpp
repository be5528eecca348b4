#include "engine/fat32/FatEntries.h"

#include <algorithm>
#include <cstring>

#include "common/WinFormat.h"
#include "engine/fat32/Layout.h"
#include "engine/volume/VolumeDevice.h"

using namespace fat32;

namespace {

const uint64_t kChunkSectors = 2048;  // 1 MiB a read

}  // namespace

bool FatEntries::Load(CVolumeDevice* device, const FatBootRecord& boot, FatCopyComparison* copies,
                      std::wstring* why) {
    clusterCount_ = boot.clusterCount;
    const uint64_t entryCount = uint64_t{boot.clusterCount} + 2;
    const uint64_t usedSectors = (entryCount * 4 + 511) / 512;
    entries_.assign(entryCount, 0);
    std::vector<uint8_t> chunk(kChunkSectors * 512);
    std::vector<uint8_t> other(kChunkSectors * 512);
    *copies = FatCopyComparison();
    for (uint64_t done = 0; done < usedSectors; done += kChunkSectors) {
        const uint64_t count = std::min(kChunkSectors, usedSectors - done);
        const uint64_t activeStart = boot.reservedSectors512 + boot.activeFat * boot.sectorsPerFat512;
        if (!device->ReadSectors(chunk.data(), activeStart + done, count)) {
            *why = FormatW(L"The FAT cannot be read (sector %llu).",
                           static_cast<unsigned long long>(activeStart + done));
            return false;
        }
        const uint64_t firstEntry = done * 128;
        const uint64_t entries = std::min<uint64_t>(count * 128, entryCount - firstEntry);
        for (uint64_t i = 0; i < entries; ++i)
            entries_[firstEntry + i] = le32(&chunk[i * 4]) & kFatEntryMask;
        if (firstEntry == 0)
            rawEntry1_ = le32(&chunk[4]);
        // With mirroring off only the active copy is kept up to date: the
        // others are expected to differ.
        for (uint32_t copy = 0; boot.mirroring && copy < boot.fatCount; ++copy) {
            if (copy == boot.activeFat)
                continue;
            const uint64_t start = boot.reservedSectors512 + copy * boot.sectorsPerFat512;
            if (!device->ReadSectors(other.data(), start + done, count)) {
                *why = FormatW(L"FAT copy %u cannot be read (sector %llu).", copy + 1,
                               static_cast<unsigned long long>(start + done));
                return false;
            }
            if (std::memcmp(chunk.data(), other.data(), entries * 4) == 0)
                continue;
            for (uint64_t i = 0; i < entries; ++i) {
                if (le32(&chunk[i * 4]) == le32(&other[i * 4]))
                    continue;
                if (!copies->differ)
                    copies->firstDifference = static_cast<uint32_t>(firstEntry + i);
                copies->differ = true;
                ++copies->differingEntries;
            }
        }
    }
    return true;
}

ChainWalk WalkChain(const FatEntries& fat, uint32_t firstCluster, uint64_t maxClusters, ClusterBitmap* taken,
                    std::vector<FatRun>* runs) {
    ChainWalk walk;
    uint32_t cluster = firstCluster;
    // Every step takes a cluster not taken before, so the walk ends within
    // the volume's cluster count even without maxClusters.
    const uint64_t limit = std::min<uint64_t>(maxClusters, fat.clusterCount());
    for (;;) {
        if (!fat.ValidCluster(cluster)) {
            walk.end = ChainEnd::kOutOfRange;
            walk.faultCluster = cluster;
            return walk;
        }
        if (taken->Test(cluster)) {
            walk.end = ChainEnd::kTaken;
            walk.faultCluster = cluster;
            return walk;
        }
        if (walk.clusters >= limit) {
            walk.end = ChainEnd::kTooLong;
            walk.faultCluster = cluster;
            return walk;
        }
        taken->Set(cluster);
        ++walk.clusters;
        if (!runs->empty() && uint64_t{runs->back().firstCluster} + runs->back().clusterCount == cluster)
            ++runs->back().clusterCount;
        else
            runs->push_back(FatRun{cluster, 1});
        const uint32_t next = fat.Get(cluster);
        if (IsEndOfChain(next))
            return walk;
        if (next == kFatFree || next == kFatBadCluster) {
            walk.end = next == kFatFree ? ChainEnd::kFree : ChainEnd::kBad;
            walk.faultCluster = cluster;
            return walk;
        }
        cluster = next;
    }
}
