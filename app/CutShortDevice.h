#pragma once
// Test builds only: a volume device that cuts a run short at a chosen write.
#include <cstdint>

#include "engine/volume/VolumeDevice.h"

// Passes every transfer to the volume until the first write after a number
// of flushes, which it fails, or makes and then ends the process at once,
// the way a pulled cable or a power cut would end the run there. A
// conversion flushes twice before it writes into what NTFS uses (its undo
// data, then the undo data's locator), so after two flushes the cut leaves
// a volume that is neither NTFS nor FAT32.
class CCutShortDevice : public CVolumeDevice {
public:
    enum class Cut { kFailWrite, kEndProcess };
    // beforeEnd (may be null) hears of the write the process ends after.
    typedef void (*EndNotice)(uint64_t firstSector, uint64_t count);

    CCutShortDevice(VolumeHandle volume, int flushesBeforeCut, Cut cut, EndNotice beforeEnd = nullptr);

    bool WriteSectors(const void* buffer, uint64_t firstSector, uint64_t count) override;
    bool Flush() override;

private:
    int flushesLeft_;
    Cut cut_;
    EndNotice beforeEnd_;
};
