#pragma once
// The writes of a conversion as the undo data, the write checks and the
// ordered write loop see them, whichever way it converts: runs of 512-byte
// sectors in the order they are written, each known to go either only into
// clusters the volume's present file system leaves free, or over sectors it
// uses (its boot sector, its tables, its files' clusters).
#include <cstddef>
#include <cstdint>
#include <vector>

struct SectorRun {
    uint64_t sector;
    uint32_t count;
};

class SectorWriteList {
public:
    virtual ~SectorWriteList() {}
    virtual size_t Size() const = 0;
    virtual SectorRun RunOf(size_t index) const = 0;
    // Whether the write lands only in clusters the present file system
    // leaves free: until one that does not, the volume is what it was.
    virtual bool IntoFree(size_t index) const = 0;
    // The new contents of one write (RunOf(index).count sectors).
    virtual void Contents(size_t index, uint8_t* buffer) const = 0;
};

uint64_t TotalSectors(const SectorWriteList& writes);
// The written sectors as few runs as possible, in ascending order.
std::vector<SectorRun> MergedRuns(const SectorWriteList& writes);
