#pragma once
// The FAT32 file allocation table under construction (FatTable: in memory by
// its chains, never as one allocation of the whole table), with the cluster
// numbering that keeps file data where NTFS put it, the
// allocator, and the final writes of both FAT copies and the boot sector.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/convert/ntfs_to_fat32/ClusterMap.h"
#include "engine/convert/ntfs_to_fat32/UndoEntry.h"
#include "engine/fat32/BootSector.h"
#include "engine/fat32/FatTable.h"
#include "engine/fat32/Layout.h"

class CVolumeDevice;
class CWriteJournal;
class DataRecipes;
class NtfsClusterBitmap;
struct FileData;

class NFat {
public:
    // Each FAT copy is written in writes of at most this many sectors
    // (FinalWrites).
    static constexpr uint32_t kFatChunkSectors = 2048;
    // The length of the FAT write that starts at sector, with left sectors
    // of its copy to go. A write that more follow ends on a 4 KiB boundary
    // of the volume, so that every write of a copy but its first and last
    // is aligned as the device needs to write it past its cache: FAT copies
    // start wherever the reserved sectors end.
    static uint32_t FatChunkAt(uint64_t sector, uint32_t left);

    // The whole table for the geometry of bootSector: entries 0 and 1 set,
    // every other entry free. Each NTFS cluster is clustersPerNtfsCluster of
    // its clusters (ClusterMap).
    NFat(const fat32::SectorImage& bootSector, CVolumeDevice* device, uint32_t clustersPerNtfsCluster = 1);
    NFat(const NFat&) = delete;
    NFat& operator=(const NFat&) = delete;
    virtual ~NFat();

    // The FAT32 cluster at a slot and back (ClusterMap): numbers at 2 and
    // below lie in the future system area or in the root's cluster 2.
    int64_t FatNumber(int64_t slot) const { return map.FatNumber(slot); }
    int64_t Slot(int64_t fatNumber) const { return map.Slot(fatNumber); }
    // The NTFS cluster that holds a FAT32 cluster.
    int64_t NtfsCluster(int64_t fatNumber) const { return map.NtfsCluster(fatNumber); }
    bool IsDataCluster(uint64_t cluster) const {
        return cluster >= fat32::kFirstDataCluster && cluster <= lastCluster();
    }
    uint32_t lastCluster() const { return clusterCount + 1; }
    uint32_t SectorsPerCluster() const { return geometry.sectorsPerCluster; }
    uint32_t BytesPerCluster() const { return geometry.sectorsPerCluster * fat32::kSectorSize; }

    // Entries 2 to C + 1 that are free.
    uint64_t CountFreeClusters() const;

    // First cluster of a new chain of n clusters, each the lowest free one at
    // or after nextFree; 0 when n is 0. *last gets the chain's last cluster.
    // Throws SimpleException "cann't find free cluster." when none is left.
    // With PreferNtfsFree, clusters NTFS does not use (and cluster 2, the
    // root's) are handed out first, each the lowest at or after nextFree; the
    // clusters of NTFS metadata only once those have run out.
    uint32_t AllocClusters(uint32_t n, uint32_t* last = nullptr);
    void PreferNtfsFree(const NtfsClusterBitmap* ntfsClusters) { ntfsClusters_ = ntfsClusters; }
    // Whether NTFS uses the FAT cluster (always true without PreferNtfsFree).
    bool NtfsUses(uint32_t cluster) const;
    // Starts the next allocations again from the given cluster.
    void RestartAllocation(uint32_t cluster);

    // Writes one data cluster. A cluster outside 2 to C + 1 is a planning
    // fault (a chain that ran out): SimpleException, the job stops before
    // anything lands in the system area or beyond the volume. A failed write
    // is logged, counted in failedClusters and passed over (false).
    bool WriteCluster(uint32_t cluster, const uint8_t* data);
    // The same for a cluster whose first length bytes (at most a cluster)
    // are data and the rest zeros, from bytes that stay alive and unchanged
    // until the clusters are written: the journal keeps where they are, not
    // a copy. Resident file data, mostly far below a cluster, is kept so.
    bool WriteKeptClusterHead(uint32_t cluster, const uint8_t* data, uint32_t length);
    // Writes count consecutive data clusters from first in one write, with
    // the same checks. A failed write is logged for each of its clusters and
    // counts them all in failedClusters: none is known to have been written.
    bool WriteClusters(uint32_t first, uint32_t count, const uint8_t* data);
    // Reads the cluster-sized slot (ClusterMap), trying a failed read once
    // more; a read that fails twice is logged, counted (NoteUnreadData) and
    // gives zeros, which the job then refuses to write.
    bool ReadSlot(int64_t slot, uint8_t* data);
    // A data cluster as the conversion has made it so far: its new contents
    // when the journal holds them (nothing is on the volume yet), else what
    // the volume holds.
    bool ReadDataCluster(uint32_t cluster, uint8_t* data);

    // Records that destination gets the cluster of file data at slot
    // (readingFor's), read when the writes need it (DataRecipes.h); without
    // a journal it is copied at once, as CopyCluster does.
    void CopyLater(int64_t slot, uint32_t destination, uint8_t* buffer);
    // Records that cluster index of readingFor's decompressed data goes to
    // destination.
    void DecompressLater(uint32_t index, uint32_t destination);
    // Keeps only the first bytes of the cluster's new contents, the rest
    // zeros; a cluster not recorded yet keeps its own data's head.
    void KeepClusterHead(uint32_t cluster, uint32_t bytes, uint8_t* buffer);

    // Counts clusters of file data that could not be read, and notes the
    // first file they belong to (readingFor).
    void NoteUnreadData(uint32_t clusters);

    FatTable fat;  // one FAT copy: size() is F * 128, every entry of it
    int32_t nextFree;
    fat32::SectorImage bootSector;
    uint32_t firstDataSector;
    uint32_t clusterCount;
    CVolumeDevice* device;
    Fat32Geometry geometry;
    ClusterMap map;
    // Clusters that could not be read or written while data and directories
    // were written; the job reports them at the end.
    uint32_t failedClusters;
    CWriteJournal* journal;  // not owned; null: clusters are written at once
    DataRecipes* recipes = nullptr;  // not owned; with a journal
    // The file whose data is being read, and the first one whose data
    // could not be.
    const FileData* readingFor = nullptr;
    const FileData* firstUnread = nullptr;
    // The root's entry for the undo data kept in the volume, when wanted.
    UndoEntryPlace undoEntry;

private:
    // A cluster outside 2 to C + 1 is a planning fault (ThrowWriteFault).
    void RefuseOutsideDataArea(uint64_t cluster) const;
    bool Preferred(uint32_t cluster) const;
    uint32_t FindFree(uint32_t from, bool preferredOnly) const;

    const NtfsClusterBitmap* ntfsClusters_;
    uint32_t nextFallback_;  // where the search among NTFS-used clusters goes on
};

// Ends a conversion that finds something its planning should have ruled out
// (`what` says what, in a phrase): it cannot go on. Every such check comes
// before the first write into anything NTFS uses (the journal is complete,
// the undo data measured, before the locator is written), so NTFS is whole.
[[noreturn]] void ThrowWriteFault(const std::wstring& what);
