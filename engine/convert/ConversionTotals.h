#pragma once
// What a conversion of the volume would take, either way, decided before
// anything is written.
#include <cstdint>
#include <string>

struct ConversionTotals {
    int32_t files = 0;
    int32_t directories = 0;
    // Of the new file system's clusters: FAT32's (NTFS's, or a part of it on
    // a small volume), or NTFS's.
    uint32_t clusterBytes = 0;
    // New clusters: to FAT32 moved data, resident data, directories, copies;
    // to NTFS its metadata and the data moved off the last sector.
    uint64_t clustersNeeded = 0;
    uint64_t clustersFree = 0;
    int32_t streamsDropped = 0;   // named streams left out (each is logged)
    uint64_t undoBytes = 0;       // undo data kept in the volume (the plan only)
    uint64_t undoClusters = 0;    // and the clusters that hold it
    // To NTFS: why its clusters are smaller than FAT32's, or empty.
    std::wstring clusterNote;
};
