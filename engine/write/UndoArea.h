#pragma once
// Undo data kept inside the volume. The stream (UndoStream.h) lies in
// clusters that NTFS leaves free and the FAT32 volume does not otherwise
// need; in the finished FAT32 volume they are the hidden, system, read-only
// file vuzazeduvu-undo.bin in the root folder, so no FAT driver hands them
// out again, and deleting the file frees the space and ends the way back.
//
// Finding it needs nothing but the volume: a locator sector at kLocatorSector
// names the first run of clusters, and each run begins with a link to the
// next. Sector 15 is the last of the 8 KiB NTFS reserves for boot code after
// its boot sector, and in FAT32 it lies among the reserved sectors (at least
// 16) away from FSInfo (1) and the backup boot sector (6). Neither file
// system reads it when it mounts the volume, so the untouched NTFS volume and
// the FAT32 result both carry it without harm; its old contents are in the
// undo data and come back last.
//
// Locator, 512 bytes: "VZUNDOLC", version (u32, 1), the file system the
//   volume had before the conversion (u32: 0 NTFS, 1 FAT32), first run's
//   first sector (u64) and sector count (u32), 4 zero bytes, stream length in
//   bytes (u64), volume length in sectors (u64), NTFS serial number (u64),
//   CRC-32 of the original boot sector (u32), zeros, CRC-32 of the 508 bytes
//   before it at 508.
// Link at the start of every run, 32 bytes: "VZUNDLNK", next run's first
//   sector (u64) and sector count (u32; 0 after the last run), flags (u32;
//   1: this run held only zeros before), the run's number from 0 (u32),
//   CRC-32 of the 28 bytes before it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fat32/Layout.h"
#include "engine/volume/TransferBuffer.h"
#include "engine/write/UndoStream.h"

class CVolumeDevice;
class NFat;

namespace undo {

const uint64_t kLocatorSector = 15;
const uint32_t kLinkBytes = 32;
const char kUndoFileName[] = "vuzazeduvu-undo.bin";

struct SectorSpan {
    uint64_t sector;
    uint32_t count;
};

// The file system a volume had before the conversion whose undo data a
// locator names: what undo puts back.
enum class Original : uint32_t { kNtfs = 0, kFat32 = 1 };

struct Locator {
    Original original = Original::kNtfs;
    uint64_t firstSector = 0;
    uint32_t firstCount = 0;
    uint64_t streamBytes = 0;
    VolumeIdentity volume;  // the same as the stream's header
};

fat32::SectorImage BuildLocatorSector(const Locator& locator);
// False for a sector that is not a whole locator.
bool ParseLocatorSector(const uint8_t* sector, Locator* locator);

// The clusters of the undo data, in the order the stream fills them, as
// runs of consecutive clusters.
struct Area {
    std::vector<uint32_t> firstClusters;  // FAT32 cluster numbers, one a run
    std::vector<SectorSpan> runs;
    uint32_t clusters = 0;
    uint64_t streamBytes = 0;
};

// The clusters a stream of streamBytes needs (its links included) among the
// clusters NTFS leaves free and the FAT leaves free, chained in the FAT in
// stream order. False, with the FAT unchanged, when they are too few;
// *clustersNeeded then says how many it would take.
bool AllocateArea(NFat& fat, uint64_t streamBytes, Area* area, uint64_t* clustersNeeded);

// Fills the area with the stream, run by run, each behind its link; every
// run is read first, to note whether it held only zeros. Throws
// SimpleException when a read or write fails.
class AreaWriter {
public:
    // original: the file system the volume has until the conversion, for
    // the message of a failed write.
    AreaWriter(CVolumeDevice* device, const Area& area, const std::wstring& target,
               const wchar_t* original = L"NTFS");
    void Put(const uint8_t* bytes, size_t length);
    // Writes what is left; the stream must have been exactly streamBytes.
    void Finish();

private:
    void StartRun(size_t run);
    void WriteBuffered();

    CVolumeDevice* device_;
    const Area& area_;
    std::wstring target_;
    const wchar_t* original_;
    size_t run_ = 0;
    uint64_t runWritten_ = 0;  // sectors of the run written so far
    TransferBuffer buffer_;
    size_t used_ = 0;
    uint64_t put_ = 0;
    bool started_ = false;
};

// Reads the stream back from the volume, following the links from the
// locator's first run. Every run must lie inside the volume, past the
// reserved sectors and past the end of the run before it (the area is
// allocated in cluster order), and keep its link's checks; the runs met so
// far are listed, with whether they held zeros before.
class AreaSource : public Source {
public:
    AreaSource(CVolumeDevice* device, const Locator& locator, uint64_t volumeSectors);
    bool Read(uint8_t* bytes, size_t length) override;
    bool AtEnd() override { return consumed_ == locator_.streamBytes; }
    void Rewind() override;

    struct Run {
        SectorSpan span;
        bool heldZeros;
    };
    const std::vector<Run>& Runs() const { return runs_; }

private:
    bool OpenRun(uint64_t sector, uint32_t count);
    bool Fill();

    CVolumeDevice* device_;
    Locator locator_;
    uint64_t volumeSectors_;
    std::vector<Run> runs_;
    bool runsComplete_ = false;
    uint64_t next_ = 0;        // the next run's first sector
    uint32_t nextCount_ = 0;   // its sectors; 0: none
    uint64_t runSector_ = 0;   // where the unread part of the current run begins
    uint64_t runLeft_ = 0;     // its sectors not yet read
    size_t runIndex_ = 0;
    std::vector<uint8_t> buffer_;
    size_t at_ = 0, filled_ = 0;
    uint64_t consumed_ = 0;
};

}  // namespace undo
