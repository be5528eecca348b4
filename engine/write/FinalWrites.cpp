#include "engine/write/FinalWrites.h"

#include <algorithm>
#include <cstring>

#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/fat32/BootSector.h"
#include "engine/write/UndoArea.h"

using namespace fat32;

FinalWrites::FinalWrites(const NFat& fat, const CWriteJournal& journal, bool withLocator)
    : fat_(fat), journal_(journal) {
    AddClusterRuns(kFreeCluster);
    if (withLocator)
        writes_.push_back(Write{kLocator, SectorRun{undo::kLocatorSector, 1}, 0});
    AddClusterRuns(kUsedCluster);
    const uint32_t perFat = fat.geometry.sectorsPerFat;
    for (uint32_t copy = 0; copy < 2; ++copy) {
        const uint64_t start = fat.geometry.reservedSectors + uint64_t{copy} * perFat;
        uint32_t count = 0;
        for (uint32_t done = 0; done < perFat; done += count) {
            count = NFat::FatChunkAt(start + done, perFat - done);
            writes_.push_back(Write{kFatSectors, SectorRun{start + done, count}, 0});
        }
    }
    // Each is the first 512 bytes of its sector of the volume, all that FAT
    // drivers read of it; on a volume of 4096-byte sectors the rest of the
    // FSInfo sector is where the locator lies.
    writes_.push_back(Write{kFsInfo, SectorRun{FsInfoSector512(fat.geometry), 1}, 0});
    writes_.push_back(Write{kBackupBoot, SectorRun{BackupBootSector512(fat.geometry), 1}, 0});
    writes_.push_back(Write{kBootSector, SectorRun{0, 1}, 0});
}

void FinalWrites::AddClusterRuns(Kind kind) {
    const uint32_t perCluster = fat_.SectorsPerCluster();
    const uint32_t maxClusters = MaxRunClusters();
    const std::vector<CWriteJournal::Run>& runs = journal_.Runs();
    // The runs are sorted and hold each cluster once: a cluster follows the
    // last one of the write before exactly when its number is one more.
    uint32_t inRun = 0;
    uint32_t previous = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        for (uint32_t k = 0; k < runs[r].count; ++k) {
            const uint32_t cluster = runs[r].cluster + k;
            if (fat_.NtfsUses(cluster) != (kind == kUsedCluster)) {
                inRun = 0;
                continue;
            }
            if (inRun > 0 && inRun < maxClusters && previous + 1 == cluster) {
                writes_.back().run.count += perCluster;
                ++inRun;
            } else {
                const uint64_t sector = fat_.firstDataSector + uint64_t{cluster - 2} * perCluster;
                writes_.push_back(Write{kind, SectorRun{sector, perCluster}, r});
                inRun = 1;
            }
            previous = cluster;
        }
    }
}

uint32_t FinalWrites::ClustersIn(const Write& write) const { return write.run.count / fat_.SectorsPerCluster(); }

uint32_t FinalWrites::MaxRunClusters() const { return std::max<uint32_t>(1, kMaxRunBytes / fat_.BytesPerCluster()); }

void FinalWrites::FillClusters(const Write& write, uint8_t* buffer, uint32_t* nonZero) const {
    const uint64_t first = (write.run.sector - fat_.firstDataSector) / fat_.SectorsPerCluster() + kFirstDataCluster;
    journal_.Fill(write.journalRun, static_cast<uint32_t>(first - journal_.Runs()[write.journalRun].cluster),
                  ClustersIn(write), buffer, fat_.BytesPerCluster(), nonZero);
}

void FinalWrites::ClustersOverZeros(const Write& write, uint8_t* buffer, uint32_t* nonZero) const {
    FillClusters(write, buffer, nonZero);
}

void FinalWrites::Contents(const Write& write, uint8_t* buffer) const {
    switch (write.kind) {
    case kFreeCluster:
    case kUsedCluster:
        FillClusters(write, buffer, nullptr);
        break;
    case kFatSectors: {
        // Both copies hold the same table, little-endian entries.
        const uint64_t copyStart = write.run.sector - fat_.geometry.reservedSectors;
        const uint64_t firstEntry = (copyStart % fat_.geometry.sectorsPerFat) * kFatEntriesPerSector;
        fat_.fat.Encode(firstEntry, uint64_t{write.run.count} * kFatEntriesPerSector, buffer);
        break;
    }
    case kLocator:
        std::memcpy(buffer, locator_.data(), kSectorSize);
        break;
    case kFsInfo: {
        const SectorImage fsInfo = BuildFat32FsInfoSector();
        std::memcpy(buffer, fsInfo.data(), kSectorSize);
        break;
    }
    case kBackupBoot:
    case kBootSector:
        std::memcpy(buffer, fat_.bootSector.data(), kSectorSize);
        break;
    }
}

void FinalWrites::MakeOnce(Kind kind) const {
    std::vector<uint8_t> buffer(static_cast<size_t>(MaxRunClusters()) * fat_.BytesPerCluster());
    for (const Write& write : writes_)
        if (write.kind == kind)
            Contents(write, buffer.data());
}
