#include "engine/fat32/BuildFat32.h"

#include <algorithm>
#include <vector>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/fat32/FinalWrites.h"
#include "engine/fat32/NFat.h"
#include "engine/fat32/ProgressInforAssist.h"
#include "engine/fat32/Relocation.h"
#include "engine/fat32/ResidentFiles.h"
#include "engine/fat32/UndoFile.h"
#include "engine/fat32/ValidLength.h"
#include "engine/fat32/WriteChecks.h"
#include "engine/fat32/WriteDirectory.h"
#include "engine/fat32/WriteJournal.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/volume/TransferBuffer.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

using namespace fat32;

namespace {

void DisarmProgress(CVolumeDevice* device) {
    device->progressTotal = 0;
    device->progressDone = 0;
    device->progressSinceReport = 0;
    device->progressSink = nullptr;
}

// Moved data, resident data and directories, into the journal: nothing is
// written yet.
void RecordDataClusters(NFat& fat, RelocationSet& relocations, FILE_ITEM* root, const char* label,
                        CWriteJournal* journal) {
    fat.journal = journal;
    // Cluster 2 is the root directory's: no moved or resident data goes there.
    fat.fat[kRootCluster] = kEndOfChain;
    RelocateFiles(fat, relocations);
    WriteResidentFiles(root->firstChild, fat);
    ZeroPastValidLength(root->firstChild, fat);
    fat.fat[kRootCluster] = kFatFree;
    fat.RestartAllocation(kRootCluster);
    WriteDirectory(root, fat, nullptr, label);
    fat.journal = nullptr;
}

// The clusters of one kind, from the journal to the volume in ascending
// order, one run of consecutive clusters a write.
void WriteClusters(NFat& fat, const FinalWrites& writes, FinalWrites::Kind kind) {
    const uint32_t clusterBytes = fat.BytesPerCluster();
    const uint32_t maxClusters = writes.MaxRunClusters();
    TransferBuffer storage(static_cast<size_t>(maxClusters) * clusterBytes);
    uint8_t* buffer = storage.data();
    // Per cluster of the buffer, the bytes from its start that may not be
    // zero; the rest of it is.
    std::vector<uint32_t> nonZero(maxClusters, 0);
    for (const FinalWrites::Write& write : writes.Writes()) {
        if (write.kind != kind)
            continue;
        const uint32_t count = writes.ClustersIn(write);
        for (uint32_t i = 0; i < count; ++i)
            nonZero[i] = writes.ClusterOverZeros(write.firstCluster + i, buffer + static_cast<size_t>(i) * clusterBytes,
                                                 nonZero[i]);
        fat.WriteClusters(writes.Clusters()[write.firstCluster].cluster, count, buffer);
    }
}

// Writes the clusters NTFS does not use. A failure stops the run here, while
// NTFS is still whole.
void WriteNtfsFreeClusters(NFat& fat, const FinalWrites& writes, const ConversionOptions& options) {
    const uint32_t failedBefore = fat.failedClusters;
    WriteClusters(fat, writes, FinalWrites::kFreeCluster);
    if (fat.failedClusters == failedBefore)
        return;
    const std::wstring target = TargetText(options);
    throw SimpleException(FormatW(L"Writing to %s failed, so the conversion stopped before it changed anything "
                                  L"NTFS uses: %s is still the NTFS volume it was.\nThe log file names the "
                                  L"clusters that could not be written.",
                                  target.c_str(), target.c_str()),
                          SimpleException::kUserMessage);
}

void OpenWriting(CVolumeDevice* device, const FinalWrites& writes, const ConversionOptions& options) {
    if (options.gate)
        options.gate->HoldInterrupts();
    if (!options.undoFile.empty())
        WriteUndoFile(options.undoFile, device, writes, static_cast<uint64_t>(device->QuerySectorCount()));
    if (options.gate && options.gate->StopRequested())
        throw SimpleException(FormatW(L"Stopped before the first write: %s is unchanged.",
                                      TargetText(options).c_str()),
                              SimpleException::kUserMessage);
}

}  // namespace

void BuildFat32(const SectorImage& bootSector, CVolumeDevice* device, ProgressInforAssist* assist,
                FILE_ITEM* root, const char* label, uint32_t clustersPerNtfsCluster) {
    BuildFat32(bootSector, device, assist, root, label, clustersPerNtfsCluster, nullptr, ConversionOptions(), false);
}

ClusterPlan BuildFat32(const SectorImage& bootSector, CVolumeDevice* device, ProgressInforAssist* assist,
                       FILE_ITEM* root, const char* label, uint32_t clustersPerNtfsCluster,
                       const NtfsClusterBitmap* ntfsClusters, const ConversionOptions& options, bool dryRun) {
    NFat fat(bootSector, device, clustersPerNtfsCluster);
    fat.PreferNtfsFree(ntfsClusters);
    RelocationSet relocations;
    const ClusterPlan plan = PlanClusters(fat, root, relocations);
    // The planning ends here, and nothing has been written yet. Everything
    // the writes below rely on was checked by the scan and by this plan:
    // every record and index read, every run inside the volume and owned by
    // one file, every directory entered once with names FAT32 can hold, and
    // enough free clusters for every chain. From the first write on only I/O
    // can fail; any other exception below is a fault in that checking.
    // Nothing is written until every write is known, in the journal.
    if (!dryRun)
        assist->SetStage(0.4f, L"Is converting NTFS to FAT32...");
    // The dry run needs where the writes go, not what they hold.
    CWriteJournal journal(!dryRun);
    RecordDataClusters(fat, relocations, root, label, &journal);
    const FinalWrites writes(fat, journal);
    RefuseUnsafeWrites(device, writes, options, dryRun);
    if (dryRun)
        return plan;
    OpenWriting(device, writes, options);

    assist->span = 0.5f;
    device->progressTotal = static_cast<int64_t>(writes.Clusters().size() * fat.SectorsPerCluster());
    device->progressDone = 0;
    device->progressSinceReport = 0;
    device->countReads = 0;
    device->progressSink = assist;
    try {
        WriteNtfsFreeClusters(fat, writes, options);
        // From here on NTFS's own clusters are overwritten: the last step.
        WriteClusters(fat, writes, FinalWrites::kUsedCluster);
    } catch (...) {
        DisarmProgress(device);
        throw;
    }
    DisarmProgress(device);
    assist->base = assist->base + assist->span;
    assist->span = 0.0f;
    assist->sink->SetProgress(assist->base);

    assist->SetStage(0.97f, L"Process the Fat Table in the FAT32.");
    if (!fat.FlushFat())
        throw SimpleException(L"Flush the fat table fail.", SimpleException::kUserMessage);
    if (!fat.FlushDbr())
        throw SimpleException(L"Flush fat dbr fail.", SimpleException::kUserMessage);

    LogDebugA("written: FAT copies and boot sector; %u clusters failed", fat.failedClusters);
    if (fat.failedClusters > 0) {
        LogErrorA("%u clusters could not be read or written.", fat.failedClusters);
        throw SimpleException(
            FormatW(L"The conversion to FAT32 finished with errors: %u of its clusters could not be read or "
                    L"written, so files or folders that use them may be damaged.\nThe log file names each "
                    L"of these clusters.",
                    fat.failedClusters),
            SimpleException::kUserMessage);
    }
    if (fat.failedSystemWrites > 0) {
        LogErrorA("%u writes of the FAT copies, FSInfo or backup boot sector failed.", fat.failedSystemWrites);
        throw SimpleException(
            FormatW(L"The conversion to FAT32 finished with errors: %u writes of a FAT copy, the FSInfo sector "
                    L"or the backup boot sector failed, so %s may not read as FAT32 everywhere.\nThe log file "
                    L"names them.",
                    fat.failedSystemWrites, TargetText(options).c_str()),
            SimpleException::kUserMessage);
    }
    return plan;
}
