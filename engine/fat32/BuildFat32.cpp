#include "engine/fat32/BuildFat32.h"

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/fat32/ClusterPlan.h"
#include "engine/fat32/NFat.h"
#include "engine/fat32/ProgressInforAssist.h"
#include "engine/fat32/Relocation.h"
#include "engine/fat32/ResidentFiles.h"
#include "engine/fat32/ValidLength.h"
#include "engine/fat32/WriteDirectory.h"
#include "engine/ntfs/DirectoryScan.h"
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

}  // namespace

void BuildFat32(const SectorImage& bootSector, CVolumeDevice* device, ProgressInforAssist* assist,
                FILE_ITEM* root, const char* label) {
    NFat fat(bootSector, device);
    RelocationSet relocations;
    const ClusterPlan plan = PlanClusters(fat, root, relocations);
    // The planning ends here, and nothing has been written yet. Everything
    // the writes below rely on was checked by the scan and by this plan:
    // every record and index read, every run inside the volume and owned by
    // one file, every directory entered once with names FAT32 can hold, and
    // enough free clusters for every chain. From the first write on only I/O
    // can fail; any other exception below is a fault in that checking.

    assist->SetStage(0.4f, L"Is converting NTFS to FAT32...");
    assist->span = 0.5f;
    const uint64_t zeroed = CountZeroedClusters(root->firstChild, fat.BytesPerCluster());
    device->progressTotal = static_cast<int64_t>((plan.needed + zeroed) * fat.SectorsPerCluster());
    device->progressDone = 0;
    device->progressSinceReport = 0;
    device->countReads = 0;
    device->progressSink = assist;
    try {
        // Cluster 2 is the root directory's: no moved or resident data goes there.
        fat.fat[kRootCluster] = kEndOfChain;
        RelocateFiles(fat, relocations);
        WriteResidentFiles(root->firstChild, fat);
        ZeroPastValidLength(root->firstChild, fat);
        fat.fat[kRootCluster] = kFatFree;
        fat.nextFree = kRootCluster;
        WriteDirectory(root, fat, nullptr, label);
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
}
