#include "engine/convert/ntfs_to_fat32/Relocation.h"

#include <algorithm>
#include <memory>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/ExpandedData.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/convert/ntfs_to_fat32/ValidLength.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/ScanMessages.h"
#include "process/Log.h"

using namespace fat32;

namespace {

const uint64_t kAllOnes = ~uint64_t{0};

// Chains the clusters from first to end - 1 in order, the last ending the
// chain, unless another chain already owns one of them. The table is
// searched for owned entries once for the run, not once a cluster.
bool MarkRun(NFat& fat, int64_t first, int64_t end) {
    if (fat.fat.CountFree(static_cast<uint64_t>(first), static_cast<uint64_t>(end - 1)) !=
        static_cast<uint64_t>(end - first))
        return false;
    for (int64_t k = first; k < end - 1; ++k)
        fat.fat[k] = static_cast<uint32_t>(k + 1);
    fat.fat[end - 1] = kEndOfChain;
    return true;
}

// Copies count clusters, the first from source on, to the chain from first on.
void CopyRun(NFat& fat, int64_t source, uint32_t count, uint32_t first, uint8_t* buffer) {
    uint32_t destination = first;
    for (uint32_t i = 0; i < count; ++i) {
        CopyCluster(fat, source + i, destination, buffer);
        destination = fat.fat[destination];
    }
}

[[noreturn]] void RefuseDamagedRuns(const FILE_ITEM& item) {
    LogWarningA("%I64d File Record has runs outside the volume or shared with another file.", item.number);
    throw SimpleException(FormatW(kDamagedRecordMessage, Utf16ToWide(item.LinkName()).c_str()), SimpleException::kUserMessage);
}

void MoveFile(NFat& fat, FileData* data, uint8_t* buffer) {
    uint32_t first = 0, previousLast = 0;
    for (const tagDataRun_Entry& run : data->runs) {
        const int64_t lcn = run.runLcn;
        const uint32_t length = static_cast<uint32_t>(run.runLength);
        const int64_t n = fat.FatNumber(lcn);
        uint32_t start, last;
        if (lcn == kSparseLcn) {
            start = fat.AllocClusters(length, &last);
            WriteZeroClusters(fat, start, length, buffer);
        } else if (n >= 3) {
            start = static_cast<uint32_t>(n);
            last = static_cast<uint32_t>(n + length - 1);
        } else if (n + length > 3) {
            // The head lies in the system area or at cluster 2; the tail from
            // cluster 3 on stays and was chained by MapDataRuns.
            const uint32_t head = static_cast<uint32_t>(3 - n);
            uint32_t headLast;
            start = fat.AllocClusters(head, &headLast);
            fat.fat[headLast] = 3;
            last = static_cast<uint32_t>(n + length - 1);
            CopyRun(fat, lcn, head, start, buffer);
        } else {
            start = fat.AllocClusters(length, &last);
            CopyRun(fat, lcn, length, start, buffer);
        }
        if (previousLast != 0)
            fat.fat[previousLast] = start;
        if (first == 0)
            first = start;
        previousLast = last;
    }
    ReplaceWithChainRun(fat, data, first);
}

// Notes the record as mapped; false when an earlier link already was.
bool FirstTimeMapped(RelocationSet& set, uint64_t recordNumber) {
    std::vector<bool>& mapped = set.mappedRecords;
    if (recordNumber >= mapped.size())
        mapped.resize(std::max<uint64_t>(recordNumber + 1, mapped.size() * 2));
    if (mapped[recordNumber])
        return false;
    mapped[recordNumber] = true;
    return true;
}

}  // namespace

void ReplaceWithChainRun(NFat& fat, FileData* data, uint32_t first) {
    // The array always has room for this one run (FileData).
    data->runs.count = 0;
    if (first == 0)
        return;
    data->runs.entries[0] = tagDataRun_Entry{fat.Slot(first), kAllOnes, kAllOnes, kAllOnes};
    data->runs.count = 1;
}

uint32_t ClustersOfSize(uint64_t bytes, uint32_t clusterBytes) {
    return static_cast<uint32_t>((bytes + clusterBytes - 1) / clusterBytes);
}

bool IsChainRun(const tagDataRun_Entry& run) {
    return run.runLength == kAllOnes && run.vcnFirst == kAllOnes && run.vcnLast == kAllOnes;
}

bool RunInsideVolume(int64_t lcn, uint64_t length, uint64_t lastLcn) {
    if (lcn < 0 || length == 0 || static_cast<uint64_t>(lcn) > lastLcn)
        return false;
    return length - 1 <= lastLcn - static_cast<uint64_t>(lcn);
}

bool MapDataRuns(NFat& fat, const RunArray& runs, uint32_t* toMove) {
    uint32_t count = 0;
    int64_t previousLast = 0;
    bool hasPrevious = false;
    const int64_t lastCluster = fat.lastCluster();
    // The slot of the last FAT32 data cluster.
    const uint64_t lastSlot = static_cast<uint64_t>(fat.Slot(lastCluster));
    for (const tagDataRun_Entry& run : runs) {
        // A hole gets new zero-filled clusters when the file is rebuilt; the
        // runs on either side of it are linked to them then.
        if (run.runLcn == kSparseLcn) {
            if (run.runLength > UINT32_MAX - count)
                return false;
            count += static_cast<uint32_t>(run.runLength);
            hasPrevious = false;
            continue;
        }
        // Every cluster of the run must lie inside the FAT32 volume, checked
        // without the sums that a damaged LCN or length near 2^63 would
        // overflow; within it, the FAT numbers below fit.
        if (!RunInsideVolume(run.runLcn, run.runLength, lastSlot))
            return false;
        const int64_t n = fat.FatNumber(run.runLcn);
        const int64_t length = static_cast<int64_t>(run.runLength);
        const int64_t end = n + length;  // one past the run's last FAT number
        if (end - 1 > lastCluster)
            return false;
        if (hasPrevious && previousLast >= 3 && n >= 3)
            fat.fat[previousLast] = static_cast<uint32_t>(n);
        if (n >= 3) {
            if (!MarkRun(fat, n, end))
                return false;
        } else {
            if (end > 3 && !MarkRun(fat, 3, end))
                return false;
            count += static_cast<uint32_t>((end < 3 ? end : 3) - n);
        }
        previousLast = end - 1;
        hasPrevious = true;
    }
    *toMove = count;
    return true;
}

uint64_t PlanRelocations(FILE_ITEM* list, NFat& fat, RelocationSet& set) {
    uint64_t total = 0;
    for (FILE_ITEM* item = list; item; item = item->nextSibling) {
        if (!item->isDirectory && item->data.kind == FileData::kNonResident) {
            FileData& data = item->data;
            // A compressed stream's runs describe whole compression units of
            // NTFS clusters, which its reader needs as they are (they stay in
            // its record); every other stream's runs count FAT32 clusters
            // from here on: slots.
            const bool compressed = data.compressedStream != nullptr;
            if (!compressed && !fat.map.RunsToSlots(data.runs))
                RefuseDamagedRuns(*item);
            // Clusters allocated past the end of the data stay free in FAT32.
            if (!compressed)
                TrimRunsToClusters(data.runs, ClustersOfSize(data.size, fat.BytesPerCluster()));
            if (!FirstTimeMapped(set, item->number)) {
                // A further link: the first one keeps the clusters.
                set.linkCopies.push_back(&data);
                total += ClustersOfSize(data.size, fat.BytesPerCluster());
            } else if (compressed) {
                if (!HoldCompressedClusters(fat, *data.compressedStream, &set.heldClusters))
                    RefuseDamagedRuns(*item);
                set.decompressed.push_back(&data);
                total += ClustersOfSize(data.size, fat.BytesPerCluster());
            } else {
                uint32_t count = 0;
                if (!MapDataRuns(fat, data.runs, &count))
                    RefuseDamagedRuns(*item);
                if (count > 0)
                    set.moved.push_back(&data);
                total += count;
            }
        }
        if (item->firstChild)
            total += PlanRelocations(item->firstChild, fat, set);
    }
    return total;
}

void CopyCluster(NFat& fat, int64_t source, uint32_t destination, uint8_t* buffer) {
    fat.CopyLater(source, destination, buffer);
}

void RelocateFiles(NFat& fat, RelocationSet& set) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[fat.BytesPerCluster()]);
    for (FileData* data : set.moved) {
        fat.readingFor = data;
        MoveFile(fat, data, buffer.get());
    }
    for (FileData* data : set.decompressed) {
        fat.readingFor = data;
        WriteStreamCopy(fat, data, buffer.get());
    }
    for (FileData* data : set.linkCopies) {
        fat.readingFor = data;
        WriteStreamCopy(fat, data, buffer.get());
    }
    fat.readingFor = nullptr;
    // Every compressed stream is read: its clusters are free from here on.
    ReleaseHeldClusters(fat, set.heldClusters);
}
