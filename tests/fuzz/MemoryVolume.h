#pragma once
// A volume image in memory behind the engine's device interface, for runs
// over untrusted bytes: it refuses every write until writes are allowed,
// aborts on a write outside the image, and says whether anything was written.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/volume/VolumeDevice.h"

class MemoryVolume : public CVolumeDevice {
public:
    // sectors zeroed 512-byte sectors.
    explicit MemoryVolume(uint64_t sectors);
    ~MemoryVolume() override;

    bool ReadSectors(void* buffer, uint64_t firstSector, uint64_t count) override;
    // Aborts the process when writes are not allowed or when the sectors lie
    // outside the image: both are faults of the engine, never of the input.
    bool WriteSectors(const void* buffer, uint64_t firstSector, uint64_t count) override;
    int64_t QuerySectorCount() override { return static_cast<int64_t>(sectors_); }
    bool Flush() override { return true; }

    uint8_t* Sector(uint64_t sector) { return image_.get() + sector * kSectorSize; }
    uint64_t Sectors() const { return sectors_; }

    bool writesAllowed = false;
    bool written = false;

private:
    // Only the low 32 bits of a count move data, as on the real back ends.
    bool Inside(uint64_t firstSector, uint64_t count) const;

    struct Free {
        void operator()(uint8_t* p) const;
        uint64_t bytes;
    };
    uint64_t sectors_;
    std::unique_ptr<uint8_t, Free> image_;
};
