/*
 * Limits file data to its size and clears what lies past its valid length. Trimming edits only the
 * run list in memory and counts in the volume's FAT32 clusters, so it belongs before the runs are
 * chained. Zeroing comes after chaining and relocation: it walks the item tree, follows each
 * non-resident file's chain through the table and writes through one shared cluster buffer.
 */
#include "engine/convert/ntfs_to_fat32/ValidLength.h"

#include <cstring>
#include <memory>

#include "common/Utf.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/ntfs/DirectoryScan.h"
#include "process/Log.h"

using namespace fat32;

namespace {

const FileData* NonResidentFileData(const FILE_ITEM& item) {
    return !item.isDirectory && item.data.kind == FileData::kNonResident ? &item.data : nullptr;
}

// The clusters past the valid length: from the one that holds it (index
// first) to the last one of the data (count clusters in all).
bool ZeroedRange(const FileData& data, uint32_t clusterBytes, uint64_t* first, uint64_t* count) {
    // From here on count is at least 1. With 4096-byte clusters, valid length 5000 and size 10000,
    // first is 1 and count is 3 - 1 = 2.
    if (data.validLength >= data.size)
        return false;
    *first = data.validLength / clusterBytes;
    *count = (data.size + clusterBytes - 1) / clusterBytes - *first;
    return true;
}

[[noreturn]] void BrokenChain(const FILE_ITEM& item) {
    LogErrorW(L"'%s': its chain is shorter than its size.", Utf16ToWide(item.LinkName()).c_str());
    ThrowWriteFault(FormatW(L"the chain of the file '%s' is shorter than its size", Utf16ToWide(item.LinkName()).c_str()));
}

void ZeroFileTail(const FILE_ITEM& item, const FileData& data, NFat& fat, uint8_t* buffer) {
    fat.readingFor = &data;
    const uint32_t clusterBytes = fat.BytesPerCluster();
    uint64_t index = 0, count = 0;
    if (!ZeroedRange(data, clusterBytes, &index, &count) || data.runs.empty())
        return;
    // The first run names the chain's first cluster, moved or not.
    int64_t cluster = fat.FatNumber(data.runs.entries[0].runLcn);
    // Reaching the first cluster to clear means following every link before it. Each number is
    // checked before it indexes the table, so a chain that ends early throws instead of reading a
    // wrong entry.
    for (uint64_t i = 0; i < index; ++i) {
        if (cluster < 0 || !fat.IsDataCluster(static_cast<uint64_t>(cluster)))
            BrokenChain(item);
        cluster = fat.fat[cluster];
    }
    const uint32_t partial = static_cast<uint32_t>(data.validLength % clusterBytes);
    for (uint64_t i = 0; i < count; ++i) {
        if (cluster < 0 || !fat.IsDataCluster(static_cast<uint64_t>(cluster)))
            BrokenChain(item);
        // The cluster holding the valid length keeps its bytes before it.
        if (i == 0 && partial != 0) {
            fat.KeepClusterHead(static_cast<uint32_t>(cluster), partial, buffer);
        } else {
            std::memset(buffer, 0, clusterBytes);
            fat.WriteCluster(static_cast<uint32_t>(cluster), buffer);
        }
        // After the last cluster this loads the end-of-chain mark, which is not checked because
        // the loop is over.
        cluster = fat.fat[cluster];
    }
}

void ZeroBelow(const FILE_ITEM* list, NFat& fat, uint8_t* buffer) {
    for (const FILE_ITEM* item = list; item; item = item->nextSibling) {
        if (const FileData* data = NonResidentFileData(*item))
            ZeroFileTail(*item, *data, fat, buffer);
        if (item->firstChild)
            ZeroBelow(item->firstChild, fat, buffer);
    }
}

}  // namespace

void TrimRunsToClusters(RunArray& runs, uint64_t clusters) {
    uint64_t kept = 0;
    uint32_t used = 0;
    for (; used < runs.count && kept < clusters; ++used) {
        tagDataRun_Entry& run = runs.entries[used];
        // Compared with what is still wanted, which cannot underflow while kept < clusters. For
        // runs of 4, 6 and 5 clusters cut to 7, the second shrinks to 3, its last VCN becoming 4 +
        // 3 - 1 = 6, and the third is dropped.
        if (run.runLength > clusters - kept) {
            run.runLength = clusters - kept;
            run.vcnLast = run.vcnFirst + run.runLength - 1;
        }
        kept += run.runLength;
    }
    runs.count = used;
}

void ZeroPastValidLength(const FILE_ITEM* list, NFat& fat) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[fat.BytesPerCluster()]);
    ZeroBelow(list, fat, buffer.get());
}
