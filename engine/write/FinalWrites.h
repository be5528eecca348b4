#pragma once
// Every sector a conversion writes once its plan and its journal are complete,
// in the order it writes them: clusters NTFS does not use, the locator of the
// undo data kept in the volume, clusters NTFS uses, both FAT copies, the
// FSInfo sector, the backup boot sector and last the boot sector. Until the
// locator, the NTFS volume is intact.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/fat32/Layout.h"
#include "engine/write/SectorWriteList.h"
#include "engine/write/WriteJournal.h"

class NFat;

class FinalWrites {
public:
    enum Kind { kFreeCluster, kLocator, kUsedCluster, kFatSectors, kFsInfo, kBackupBoot, kBootSector };
    // Clusters go in runs of consecutive ones of one kind, up to
    // kMaxRunBytes: a small file's or a directory's cluster mostly follows
    // the one before, and a million of them are then a few thousand writes.
    struct Write {
        Kind kind;
        SectorRun run;
        size_t journalRun;  // clusters only: the index in the journal's Runs() of the one holding the first
    };
    static const uint32_t kMaxRunBytes = 1024 * 1024;

    // With withLocator, a write of the locator sector (UndoArea.h) comes
    // right after the clusters NTFS does not use; SetLocator gives its bytes.
    FinalWrites(const NFat& fat, const CWriteJournal& journal, bool withLocator = false);
    void SetLocator(const fat32::SectorImage& sector) { locator_ = sector; }

    const std::vector<Write>& Writes() const { return writes_; }
    // Whether a write leaves NTFS's own data and metadata as they were.
    static bool KeepsNtfs(const Write& write) { return write.kind == kFreeCluster; }

    // The clusters one cluster write holds, and the most any holds: a
    // buffer of MaxRunClusters() clusters takes every run.
    uint32_t ClustersIn(const Write& write) const;
    uint32_t MaxRunClusters() const;

    // The new contents of one write (run.count sectors).
    void Contents(const Write& write, uint8_t* buffer) const;
    // The contents of one cluster write into a buffer whose cluster i holds
    // zeros from nonZero[i] on (CWriteJournal::Fill), nonZero updated.
    void ClustersOverZeros(const Write& write, uint8_t* buffer, uint32_t* nonZero) const;

    // Makes the contents of every write of the kind once and drops them:
    // file data that cannot be read then shows before anything is written
    // (MakeFailure).
    void MakeOnce(Kind kind) const;

private:
    void AddClusterRuns(Kind kind);
    void FillClusters(const Write& write, uint8_t* buffer, uint32_t* nonZero) const;

    const NFat& fat_;
    const CWriteJournal& journal_;
    std::vector<Write> writes_;
    fat32::SectorImage locator_{};
};
