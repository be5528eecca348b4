#include "engine/convert/ntfs_to_fat32/BuildFat32.h"

#include <vector>

#include "common/SizeText.h"
#include "common/SimpleException.h"
#include "common/Utf.h"
#include "common/WinFormat.h"
#include "engine/write/FinalWrites.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/write/OrderedWrites.h"
#include "engine/convert/ProgressInforAssist.h"
#include "engine/convert/ntfs_to_fat32/Relocation.h"
#include "engine/convert/ntfs_to_fat32/ResidentFiles.h"
#include "engine/write/UndoArea.h"
#include "engine/write/UndoCapture.h"
#include "engine/convert/ntfs_to_fat32/UndoEntry.h"
#include "engine/write/UndoFile.h"
#include "engine/convert/ntfs_to_fat32/ValidLength.h"
#include "engine/write/WriteChecks.h"
#include "engine/convert/ntfs_to_fat32/WriteDirectory.h"
#include "engine/write/WriteJournal.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

using namespace fat32;

namespace {

// A FAT32 file is at most 4 GiB - 1 bytes long.
const uint64_t kMaxFileBytes = 0xFFFFFFFFull;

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

const FILE_ITEM* ItemWithData(const FILE_ITEM* list, const FileData* data) {
    for (const FILE_ITEM* item = list; item; item = item->nextSibling) {
        if (&item->data == data)
            return item;
        if (const FILE_ITEM* below = ItemWithData(item->firstChild, data))
            return below;
    }
    return nullptr;
}

// Data that could not be read would be written as zeros inside a file:
// refused, with nothing written.
void RefuseUnreadData(const NFat& fat, const FILE_ITEM* root, const ConversionOptions& options) {
    if (fat.failedClusters == 0)
        return;
    const FILE_ITEM* item = fat.firstUnread ? ItemWithData(root->firstChild, fat.firstUnread) : nullptr;
    const std::wstring target = TargetText(options);
    LogErrorA("%u clusters of file data could not be read", fat.failedClusters);
    if (item)
        throw SimpleException(FormatW(L"The data of '%s' could not be read from %s (a read error of the disk), so "
                                      L"it could not be converted without losing some of it. Nothing was written.",
                                      Utf16ToWide(item->LinkName()).c_str(), target.c_str()),
                              SimpleException::kUserMessage);
    throw SimpleException(FormatW(L"Some file data could not be read from %s (a read error of the disk), so it "
                                  L"could not be converted without losing some of it. Nothing was written.",
                                  target.c_str()),
                          SimpleException::kUserMessage);
}

[[noreturn]] void RefuseNoRoomForUndo(uint64_t bytes, uint64_t clustersNeeded, uint32_t clusterBytes) {
    const std::wstring size = FormatSize(static_cast<int64_t>(bytes));
    const std::wstring room = FormatSize(static_cast<int64_t>(clustersNeeded * clusterBytes));
    LogErrorA("no room for %I64u bytes of undo data", bytes);
    throw SimpleException(FormatW(L"The volume has too little free space for the undo data that would let the "
                                  L"conversion be put back (%s, taking %s of space NTFS leaves free). Free that "
                                  L"much space on it, or on the command line keep the undo data on another disk "
                                  L"with --undo FILE, or convert without a way back with --no-undo. Nothing was "
                                  L"written.",
                                  size.c_str(), room.c_str()),
                          SimpleException::kUserMessage);
}

// Measures the undo data, finds room for it among the clusters NTFS leaves
// free, and makes it a file of the root folder with a locator that finds it.
void PlaceUndoData(NFat& fat, CWriteJournal& journal, FinalWrites& writes, UndoCapture& capture, undo::Area* area,
                   ClusterPlan* plan, bool dryRun) {
    capture.Measure();
    plan->undoBytes = capture.StreamBytes();
    uint64_t clusters = 0;
    const bool placed = AllocateArea(fat, capture.StreamBytes(), area, &clusters);
    plan->undoClusters = clusters;
    if (!placed || clusters * fat.BytesPerCluster() > kMaxFileBytes)
        RefuseNoRoomForUndo(capture.StreamBytes(), clusters, fat.BytesPerCluster());
    LogInfoA("undo data: %I64u bytes in %I64u clusters, %u runs", capture.StreamBytes(), clusters,
             static_cast<unsigned>(area->runs.size()));
    if (dryRun)
        return;
    PatchUndoEntry(journal, fat.undoEntry, area->firstClusters[0],
                   static_cast<uint32_t>(clusters * fat.BytesPerCluster()));
    undo::Locator locator;
    locator.firstSector = area->runs[0].sector;
    locator.firstCount = area->runs[0].count;
    locator.streamBytes = capture.StreamBytes();
    locator.volume = capture.Header().volume;
    writes.SetLocator(undo::BuildLocatorSector(locator));
}

void OpenWriting(CVolumeDevice* device, const FinalWrites& writes, const ConversionOptions& options) {
    if (options.gate)
        options.gate->HoldInterrupts();
    if (!options.undoFile.empty())
        WriteUndoFile(options.undoFile, device, writes);
    if (options.gate && options.gate->StopRequested())
        throw SimpleException(FormatW(L"Stopped before the first write: %s is unchanged.",
                                      TargetText(options).c_str()),
                              SimpleException::kUserMessage);
}

}  // namespace

void BuildFat32(const SectorImage& bootSector, CVolumeDevice* device, ProgressInforAssist* assist,
                FILE_ITEM* root, const char* label, uint32_t clustersPerNtfsCluster) {
    ConversionOptions options;
    options.noUndo = true;
    BuildFat32(bootSector, device, assist, root, label, clustersPerNtfsCluster, nullptr, options, false);
}

ClusterPlan BuildFat32(const SectorImage& bootSector, CVolumeDevice* device, ProgressInforAssist* assist,
                       FILE_ITEM* root, const char* label, uint32_t clustersPerNtfsCluster,
                       const NtfsClusterBitmap* ntfsClusters, const ConversionOptions& options, bool dryRun) {
    NFat fat(bootSector, device, clustersPerNtfsCluster);
    fat.PreferNtfsFree(ntfsClusters);
    const bool undoInVolume = options.KeepsUndoInVolume();
    fat.undoEntry.wanted = undoInVolume;
    RelocationSet relocations;
    ClusterPlan plan = PlanClusters(fat, root, relocations);
    if (undoInVolume)
        ChooseUndoEntryName(*root, &fat.undoEntry);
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
    RefuseUnreadData(fat, root, options);
    FinalWrites writes(fat, journal, undoInVolume);
    UndoCapture capture(device, writes, UndoScope::kNtfsSectors);
    undo::Area area;
    if (undoInVolume)
        PlaceUndoData(fat, journal, writes, capture, &area, &plan, dryRun);
    RefuseUnsafeWrites(device, writes, area.runs, options, dryRun);
    if (dryRun)
        return plan;
    OpenWriting(device, writes, options);
    WriteInOrder(fat, writes, undoInVolume ? &capture : nullptr, undoInVolume ? &area : nullptr, assist,
                 TargetText(options));
    return plan;
}
