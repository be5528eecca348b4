/*
 * Counts flushes down and lets writes through to the base device while the count is above zero;
 * the first write at zero is the cut. With a count of 2, writes pass until the second flush, and a
 * count of 0 cuts the very first write.
 */
#include "app/CutShortDevice.h"

#include <windows.h>

#include "process/Log.h"

CCutShortDevice::CCutShortDevice(VolumeHandle volume, int flushesBeforeCut, Cut cut, EndNotice beforeEnd)
    : CVolumeDevice(volume, 0), flushesLeft_(flushesBeforeCut), cut_(cut), beforeEnd_(beforeEnd) {}

bool CCutShortDevice::WriteSectors(const void* buffer, uint64_t firstSector, uint64_t count) {
    if (flushesLeft_ > 0)
        return CVolumeDevice::WriteSectors(buffer, firstSector, count);
    if (cut_ == Cut::kFailWrite) {
        LogErrorA("test device: the write of sectors %I64u to %I64u fails", firstSector, firstSector + count - 1);
        return false;
    }
    const bool written = CVolumeDevice::WriteSectors(buffer, firstSector, count);
    // The notice has to come before the process ends, and only a write that succeeded is reported.
    if (written && beforeEnd_)
        beforeEnd_(firstSector, count);
    // No flush, no unwinding, no message: the process is simply gone.
    TerminateProcess(GetCurrentProcess(), 3);
    return written;
}

bool CCutShortDevice::Flush() {
    const bool flushed = CVolumeDevice::Flush();
    // A flush that failed counts too.
    if (flushesLeft_ > 0)
        --flushesLeft_;
    return flushed;
}
