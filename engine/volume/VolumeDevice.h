#pragma once
#include <cstdint>

#include "common/ProgressInfor.h"
#include "engine/volume/SectorTransfer.h"
#include "engine/volume/VolumeHandle.h"

// Reads and writes a volume in 512-byte sectors at 64-bit sector offsets,
// whatever the file system's own sector size, and counts the sectors it moves
// for the progress display. The system sees only whole logical sectors of the
// device (4096 bytes on many large disks): a transfer that begins or ends
// inside one is made of the whole sectors it touches (WholeSectors.h).
class CVolumeDevice {
public:
    enum { kSectorSize = 512, kSectorShift = 9 };

    // A device over a caller's handle (driveLetter 0) never closes it.
    explicit CVolumeDevice(VolumeHandle handle = kNullVolumeHandle, char driveLetter = 0);
    CVolumeDevice(const CVolumeDevice&) = delete;
    CVolumeDevice& operator=(const CVolumeDevice&) = delete;

    virtual ~CVolumeDevice();
    virtual bool ReadSectors(void* buffer, uint64_t firstSector, uint64_t count);
    virtual bool WriteSectors(const void* buffer, uint64_t firstSector, uint64_t count);
    // Whether the sectors are known to read as zeros without a read (a hole
    // of an image file); false when not known. Devices that are no file of
    // the system answer false.
    virtual bool KnownZeros(uint64_t firstSector, uint64_t count);
    // Makes every write so far durable (FlushVolume); false, logged, when
    // they may not be. The order of a conversion's writes on disk rests on it.
    virtual bool Flush();
    // Volume length in sectors; throws SimpleException when it cannot be read.
    virtual int64_t QuerySectorCount();
    virtual bool OpenByLetter();
    virtual bool CloseVolume();

    bool IsOpen() const { return IsOpenVolumeHandle(handle); }

    VolumeHandle handle;
    char driveLetter;
    int64_t progressTotal;
    int64_t progressDone;
    int32_t progressSinceReport;
    IProgressInfor* progressSink;  // not owned; null: nothing is counted
    uint32_t countReads;           // nonzero: reads are counted; zero: writes are
    // Writes go through the system's cache, the large aligned ones too
    // (TransferDirection::kWriteCached); the next flush writes them out.
    bool cacheWrites = false;
    // The device's logical sector in bytes (LogicalSectorBytes), 512 for an
    // image file.
    uint32_t logicalSectorBytes;

protected:
    bool Transfer(TransferDirection direction, void* buffer, uint64_t firstSector, uint64_t count, int* error);

    // Reports about every 1 % of progressTotal. In read mode the total grows
    // with every read, so the fraction approaches 1 for a phase whose size is
    // not known in advance.
    void CountProgress(uint64_t count, bool isRead);
};
