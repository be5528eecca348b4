#include "engine/convert/ntfs_to_fat32/BuildFat32.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/SimpleException.h"
#include "common/SizeText.h"
#include "common/WinFormat.h"
#include "engine/convert/ProgressInforAssist.h"
#include "engine/convert/ntfs_to_fat32/DataRecipes.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/convert/ntfs_to_fat32/Relocation.h"
#include "engine/convert/ntfs_to_fat32/ResidentFiles.h"
#include "engine/convert/ntfs_to_fat32/UndoEntry.h"
#include "engine/convert/ntfs_to_fat32/ValidLength.h"
#include "engine/convert/ntfs_to_fat32/WriteDirectory.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/write/FinalWriteList.h"
#include "engine/write/FinalWrites.h"
#include "engine/write/OrderedWrites.h"
#include "engine/write/UndoArea.h"
#include "engine/write/UndoCapture.h"
#include "engine/write/UndoFile.h"
#include "engine/write/WriteChecks.h"
#include "engine/write/WriteJournal.h"
#include "process/Log.h"

using namespace fat32;

namespace {

// A FAT32 file is at most 4 GiB - 1 bytes long.
const uint64_t kMaxFileBytes = 0xFFFFFFFFull;

// Moved data, resident data and directories, into the journal: nothing is
// written yet.
void RecordDataClusters(NFat& fat, RelocationSet& relocations, FILE_ITEM* root, DirectoryRecipes& directories,
                        CWriteJournal* journal) {
    fat.journal = journal;
    // Cluster 2 is the root directory's: no moved or resident data goes there.
    fat.fat[kRootCluster] = kEndOfChain;
    RelocateFiles(fat, relocations);
    WriteResidentFiles(root->firstChild, fat);
    ZeroPastValidLength(root->firstChild, fat);
    fat.fat[kRootCluster] = kFatFree;
    fat.RestartAllocation(kRootCluster);
    directories.Record(root, nullptr);
    fat.journal = nullptr;
}

// Data that could not be read would be written as zeros inside a file:
// refused, with nothing written.
[[noreturn]] void RefuseUnreadable(const std::wstring& what, bool unreadData = true) {
    throw SimpleException(what + (unreadData ? L", so it could not be converted without losing some of it." : L".") +
                              L" Nothing was written.",
                          SimpleException::kUserMessage);
}

void RefuseUnreadData(const NFat& fat, const DataRecipes& recipes) {
    if (fat.failedClusters == 0)
        return;
    LogErrorA("%u clusters of file data could not be read", fat.failedClusters);
    RefuseUnreadable(recipes.UnreadableText(fat.firstUnread));
}

// Measures the undo data, finds room for it among the clusters NTFS leaves
// free, and makes it a file of the root folder with a locator that finds it.
void PlaceUndoData(NFat& fat, FinalWrites& writes, UndoCapture& capture, undo::Area* area,
                   ClusterPlan* plan, bool dryRun) {
    capture.Measure();
    plan->undoBytes = capture.StreamBytes();
    uint64_t clusters = 0;
    const bool placed = AllocateArea(fat, capture.StreamBytes(), area, &clusters);
    plan->undoClusters = clusters;
    if (!placed || clusters * fat.BytesPerCluster() > kMaxFileBytes)
        RefuseNoRoomForUndo(capture.StreamBytes(), clusters * fat.BytesPerCluster(), L"NTFS");
    LogInfoA("undo data: %I64u bytes in %I64u clusters, %u runs", capture.StreamBytes(), clusters,
             static_cast<unsigned>(area->runs.size()));
    if (dryRun)
        return;
    // The root's entries are made with these for the undo data and the writes.
    fat.undoEntry.firstCluster = area->firstClusters[0];
    fat.undoEntry.size = static_cast<uint32_t>(clusters * fat.BytesPerCluster());
    undo::Locator locator;
    locator.firstSector = area->runs[0].sector;
    locator.firstCount = area->runs[0].count;
    locator.streamBytes = capture.StreamBytes();
    locator.volume = capture.Header().volume;
    writes.SetLocator(undo::BuildLocatorSector(locator));
}

// The sources of recipes that the writes overwrite, before the first
// write: the journal's clusters and those of the undo data.
void PreserveOverwrittenSources(const NFat& fat, const CWriteJournal& journal, const undo::Area& area,
                                DataRecipes& recipes) {
    std::vector<std::pair<uint32_t, uint32_t>> areaClusters;  // first, count
    for (const undo::SectorSpan& run : area.runs)
        areaClusters.emplace_back(static_cast<uint32_t>((run.sector - fat.firstDataSector) / fat.SectorsPerCluster() +
                                                        kFirstDataCluster),
                                  run.count / fat.SectorsPerCluster());
    // The area is allocated in cluster order.
    recipes.Preserve(journal.Runs(), [&](uint32_t cluster) {
        if (journal.Holds(cluster))
            return true;
        auto after = std::upper_bound(areaClusters.begin(), areaClusters.end(), cluster,
                                      [](uint32_t c, const std::pair<uint32_t, uint32_t>& run) { return c < run.first; });
        if (after == areaClusters.begin())
            return false;
        --after;
        return cluster - after->first < after->second;
    });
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
    DataRecipes recipes(fat, root, TargetText(options));
    DirectoryRecipes directories(fat, label);
    recipes.SetDirectoryMaker([&directories](uint32_t directory, uint32_t index, uint8_t* out) {
        directories.Make(directory, index, out);
    });
    journal.SetMaker(&recipes);
    fat.recipes = &recipes;
    RecordDataClusters(fat, relocations, root, directories, &journal);
    fat.recipes = nullptr;
    LogInfoA("write journal: %I64u bytes of new contents held", journal.HeldBytes());
    RefuseUnreadData(fat, recipes);
    FinalWrites writes(fat, journal, undoInVolume);
    const FinalWriteList writeList(writes);
    UndoCapture capture(device, writeList, UndoScope::kNtfsSectors);
    undo::Area area;
    if (undoInVolume)
        PlaceUndoData(fat, writes, capture, &area, &plan, dryRun);
    RefuseUnsafeWrites(device, writeList, area.runs, options, dryRun);
    if (dryRun)
        return plan;
    try {
        PreserveOverwrittenSources(fat, journal, area, recipes);
        // The undo data reads every cluster NTFS uses that the conversion
        // writes, before the first write into one. Without it they are read
        // once here: data that cannot be read refuses the volume untouched.
        if (!undoInVolume && options.undoFile.empty())
            writes.MakeOnce(FinalWrites::kUsedCluster);
        OpenWriting(device, writeList, options);
    } catch (const MakeFailure& failure) {
        RefuseUnreadable(failure.cause, failure.unreadData);
    }
    WriteInOrder(fat, writes, undoInVolume ? &capture : nullptr, undoInVolume ? &area : nullptr, assist,
                 TargetText(options));
    return plan;
}
