#include "engine/convert/ntfs_to_fat32/ExpandedData.h"

#include <cstring>
#include <vector>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/convert/ntfs_to_fat32/Relocation.h"
#include "engine/ntfs/AttrBase.h"
#include "engine/ntfs/CompressedStream.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/ItemSummary.h"
#include "engine/ntfs/ScanMessages.h"
#include "process/Log.h"

using namespace fat32;

namespace {

[[noreturn]] void RefuseDamagedStream(const CAttrNonResident& data, uint64_t unit) {
    wchar_t name[260];
    data.record->CopyLongName(name);
    LogWarningA("%I64d File Record has a damaged compression unit %I64d.", data.record->number, unit);
    throw SimpleException(FormatW(kDamagedRecordMessage, name), SimpleException::kUserMessage);
}

// Follows the chain from *cluster, writing count clusters of data: the
// stream's clusters from index on, decompressed again when the writes need
// them, or the bytes at once without a journal.
void WriteAlongChain(NFat& fat, uint32_t* cluster, uint32_t index, const uint8_t* data, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (fat.journal && fat.recipes)
            fat.DecompressLater(index + i, *cluster);
        else
            fat.WriteCluster(*cluster, data + static_cast<size_t>(i) * fat.BytesPerCluster());
        *cluster = fat.fat[*cluster];
    }
}

void CopyCompressed(NFat& fat, CAttrNonResident& data, uint32_t first, uint32_t clusters) {
    ntfs::CompressedStreamReader reader(data, ntfs::CompressionUnitClusters(data));
    const uint32_t unitClusters = static_cast<uint32_t>(reader.UnitBytes() / fat.BytesPerCluster());
    std::vector<uint8_t> unitBytes(static_cast<size_t>(reader.UnitBytes()));
    uint32_t cluster = first;
    uint32_t remaining = clusters;
    // Every unit is decompressed here, so that a damaged one refuses the
    // volume before anything is written, and one that cannot be read names
    // its file; the bytes are made again for the writes.
    for (uint64_t unit = 0; remaining > 0; ++unit) {
        const uint32_t count = remaining < unitClusters ? remaining : unitClusters;
        const ntfs::CompressedStreamReader::Result result = reader.ReadUnit(unit, unitBytes.data());
        if (result == ntfs::CompressedStreamReader::kDamaged)
            RefuseDamagedStream(data, unit);
        if (result == ntfs::CompressedStreamReader::kReadFailed)
            fat.NoteUnreadData(count);
        WriteAlongChain(fat, &cluster, clusters - remaining, unitBytes.data(), count);
        remaining -= count;
    }
}

// A stream stored cluster for cluster, holes included.
void CopyPlain(NFat& fat, const RunArray& runs, uint32_t first, uint32_t clusters, uint8_t* buffer) {
    uint32_t destination = first;
    uint32_t remaining = clusters;
    for (const tagDataRun_Entry& run : runs) {
        if (remaining == 0)
            break;
        const uint32_t count = run.runLength < remaining ? static_cast<uint32_t>(run.runLength) : remaining;
        if (run.runLcn == kSparseLcn) {
            WriteZeroClusters(fat, destination, count, buffer);
            for (uint32_t i = 0; i < count; ++i)
                destination = fat.fat[destination];
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                CopyCluster(fat, run.runLcn + static_cast<int64_t>(i), destination, buffer);
                destination = fat.fat[destination];
            }
        }
        remaining -= count;
    }
}

}  // namespace

bool HoldCompressedClusters(NFat& fat, const CAttrNonResident& data, uint64_t* held) {
    // The runs count NTFS clusters; each is Ratio() FAT32 clusters (slots).
    const uint64_t ratio = fat.map.Ratio();
    const uint64_t lastSlot = static_cast<uint64_t>(fat.Slot(fat.lastCluster()));
    for (auto* node = data.runs.head; node; node = node->next) {
        const tagDataRun_Entry& run = *node->item;
        if (run.runLcn == kSparseLcn)
            continue;
        if (run.runLcn < 0 || static_cast<uint64_t>(run.runLcn) > lastSlot / ratio ||
            run.runLength > (lastSlot + 1) / ratio)
            return false;
        const int64_t firstSlot = run.runLcn * static_cast<int64_t>(ratio);
        const uint64_t slots = run.runLength * ratio;
        if (!RunInsideVolume(firstSlot, slots, lastSlot))
            return false;
        // Clusters in the future system area or cluster 2 are read before
        // anything is written there; only the data area is held.
        for (uint64_t i = 0; i < slots; ++i) {
            const int64_t cluster = fat.FatNumber(firstSlot + static_cast<int64_t>(i));
            if (cluster < 3)
                continue;
            if (fat.fat[cluster] != kFatFree)
                return false;
            fat.fat[cluster] = kHeldForCopy;
            ++*held;
        }
    }
    return true;
}

void ReleaseHeldClusters(NFat& fat, uint64_t held) {
    for (uint32_t cluster = kFirstDataCluster; held > 0 && cluster <= fat.lastCluster(); ++cluster) {
        if (fat.fat[cluster] == kHeldForCopy) {
            fat.fat[cluster] = kFatFree;
            --held;
        }
    }
}

void WriteZeroClusters(NFat& fat, uint32_t first, uint64_t count, uint8_t* clusterBuffer) {
    std::memset(clusterBuffer, 0, fat.BytesPerCluster());
    uint32_t cluster = first;
    for (uint64_t i = 0; i < count; ++i) {
        fat.WriteCluster(cluster, clusterBuffer);
        cluster = fat.fat[cluster];
    }
}

void WriteStreamCopy(NFat& fat, FileData* data, uint8_t* clusterBuffer) {
    const uint32_t clusters = ClustersOfSize(data->size, fat.BytesPerCluster());
    const uint32_t first = fat.AllocClusters(clusters);
    if (data->compressedStream)
        CopyCompressed(fat, *data->compressedStream, first, clusters);
    else
        CopyPlain(fat, data->runs, first, clusters, clusterBuffer);
    ReplaceWithChainRun(fat, data, first);
}
