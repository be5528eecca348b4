#include "engine/volume/VolumeDevice.h"

#include "common/SimpleException.h"
#include "engine/volume/SectorTransfer.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/WholeSectors.h"
#include "process/Log.h"

uint32_t UsableLogicalSectorBytes(uint64_t reported) {
    const bool usable =
        reported >= CVolumeDevice::kSectorSize && reported <= 65536 && (reported & (reported - 1)) == 0;
    return usable ? static_cast<uint32_t>(reported) : uint32_t{CVolumeDevice::kSectorSize};
}

CVolumeDevice::CVolumeDevice(VolumeHandle handle, char driveLetter)
    : handle(handle),
      driveLetter(driveLetter),
      progressTotal(0),
      progressDone(0),
      progressSinceReport(0),
      progressSink(nullptr),
      countReads(1),
      logicalSectorBytes(LogicalSectorBytes(handle)) {}

CVolumeDevice::~CVolumeDevice() {
    // Within a destructor this virtual call reaches this class's CloseVolume, not an override in a
    // derived class.
    if (driveLetter != 0 && IsOpen())
        CloseVolume();
    handle = kNullVolumeHandle;
}

void CVolumeDevice::CountProgress(uint64_t count, bool isRead) {
    // Only one direction counts at a time, so a phase that both reads and writes does not count
    // its sectors twice.
    if (!progressSink || (countReads != 0) != isRead)
        return;
    progressSinceReport = static_cast<int32_t>(static_cast<uint32_t>(progressSinceReport) +
                                               static_cast<uint32_t>(count));
    progressDone += static_cast<int64_t>(count);
    // A total of 20,000 sectors reports after every 200 or more; a total below 100 makes the step
    // 0, so every counted transfer reports.
    int64_t step = progressTotal / 100;
    if (static_cast<int64_t>(progressSinceReport) >= step) {
        double fraction = progressTotal != 0 ? static_cast<double>(progressDone) /
                                                   static_cast<double>(progressTotal)
                                             : 1.0;
        progressSinceReport = 0;
        progressSink->SetProgress(static_cast<float>(fraction));
    }
    // The total grows after the report: with a total of 1,000 and nothing done, a read of 100
    // reports 0.1 and leaves a total of 1,100.
    if (isRead)
        progressTotal += static_cast<int64_t>(count);
}

bool CVolumeDevice::ReadSectors(void* buffer, uint64_t firstSector, uint64_t count) {
    if (!IsOpen())
        return false;
    CountProgress(count, true);
    int error = 0;
    if (!Transfer(TransferDirection::kRead, buffer, firstSector, count, &error)) {
        LogWarningW(L"ReadFile last error %d", error);
        return false;
    }
    return true;
}

bool CVolumeDevice::WriteSectors(const void* buffer, uint64_t firstSector, uint64_t count) {
    if (!IsOpen())
        return false;
    CountProgress(count, false);
    int error = 0;
    const TransferDirection direction = cacheWrites ? TransferDirection::kWriteCached : TransferDirection::kWrite;
    if (!Transfer(direction, const_cast<void*>(buffer), firstSector, count, &error)) {
        LogWarningW(L"WriteFile last error %d", error);
        return false;
    }
    return true;
}

bool CVolumeDevice::Transfer(TransferDirection direction, void* buffer, uint64_t firstSector, uint64_t count,
                             int* error) {
    // Only the low 32 bits of a count move data.
    return TransferWholeSectors(logicalSectorBytes, direction, buffer, firstSector, static_cast<uint32_t>(count),
                                [this, error](TransferDirection way, void* bytes, uint64_t first, uint64_t n) {
                                    return TransferSectors(handle, way, bytes, first, n, error);
                                });
}

bool CVolumeDevice::KnownZeros(uint64_t firstSector, uint64_t count) {
    return IsOpen() && SectorsAreHole(handle, firstSector, count);
}

bool CVolumeDevice::Flush() {
    if (!IsOpen())
        return false;
    try {
        FlushVolume(handle);
    } catch (const SimpleException&) {
        return false;  // FlushVolume logged the call and its error
    }
    return true;
}
