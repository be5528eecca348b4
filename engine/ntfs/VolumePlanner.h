#pragma once
// The planner's working state, shared by the files that place and build the
// metadata (VolumePlanner.cpp, ItemRecords.cpp, SystemRecords.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ntfs/ClusterAllocator.h"
#include "engine/ntfs/IndexBuilder.h"
#include "engine/ntfs/NtfsVolumeWriter.h"

// One index entry of a directory: its collation name and entry bytes.
struct DirEntry {
    std::u16string name;
    std::vector<uint8_t> entry;
};

struct ItemPlan {
    const ntfs::WriteItem* item;
    uint64_t record;
    uint64_t parentRecord;
    std::vector<uint64_t> extensionRecords;
    size_t parentIndex;
};

struct PlannerState {
    const ntfs::WriteInput* input;
    uint32_t clusterBytes;
    uint32_t recordSize;
    ClusterAllocator clusters;
    std::vector<uint16_t> upcase;
    std::vector<ItemPlan> items;  // pre-order; items[0] is the root
    uint64_t mftRecords = 0;
    NtfsVolumePlan plan;
    std::vector<DirEntry> rootSystemEntries;  // the root's entries for NTFS's own files
    std::vector<DirEntry> extendEntries;      // $Extend's
    // Streams whose bytes are only known once everything is placed.
    size_t mftStream = 0;
    size_t mirrorStream = 0;
    size_t mftBitmapStream = 0;
    size_t bitmapStream = 0;

    explicit PlannerState(uint64_t clusterCount) : clusters(clusterCount) {}
    void StoreRecord(uint64_t record, const std::vector<uint8_t>& bytes);
    IndexShape DirectoryShape() const;
    uint64_t ClustersFor(uint64_t bytes) const { return (bytes + clusterBytes - 1) / clusterBytes; }
    // Places a stream of the given length and keeps it for writing.
    PlannedStream& PlaceStream(const wchar_t* name, std::vector<uint8_t> bytes, uint64_t length, uint8_t fill,
                               uint64_t hint = 0);
};

void Refuse(const std::wstring& sentence);
uint64_t FileReference(uint64_t record, uint16_t sequence);
uint16_t SequenceOf(uint64_t record);

// ItemRecords.cpp: the records of the folders and files the caller gave
// (extension records included), and their entries in their parent's index.
uint64_t ExtensionRecordsNeeded(const PlannerState& state, const ntfs::WriteItem& item);
std::vector<DirEntry> ItemIndexEntries(const PlannerState& state, const ItemPlan& plan);
void BuildItemRecords(PlannerState& state, const ItemPlan& plan, std::vector<DirEntry> childEntries);

// DirectoryRecord.cpp: a directory record, $STANDARD_INFORMATION and
// $FILE_NAME values given, with the $I30 index of the entries in $UpCase
// order, its blocks and bitmap placed.
void BuildDirectoryRecord(PlannerState& state, uint64_t record, uint16_t flags,
                          const std::vector<uint8_t>& stdInfo, const std::vector<std::vector<uint8_t>>& fileNames,
                          std::vector<DirEntry> entries, const wchar_t* what);
std::vector<uint8_t> StandardInformation(const ntfs::WriteTimes& times, uint32_t attributes);

// SystemRecords.cpp: records 0 to 63 and the root folder.
void BuildSystemFiles(PlannerState& state);
void BuildRootAndExtend(PlannerState& state, std::vector<DirEntry> rootChildren);
