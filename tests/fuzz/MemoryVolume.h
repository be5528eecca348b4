#pragma once
// A volume image in memory behind the engine's device interface, for runs
// over untrusted bytes: it refuses every write until writes are allowed,
// aborts on a write outside the image, and says whether anything was written.
// It keeps what the checks after a conversion need: the contents each sector
// had before its first write, and every write and flush in the order made.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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
    bool Flush() override;
    // Its handle is a stand-in: nothing is known without reading.
    bool KnownZeros(uint64_t, uint64_t) override { return false; }

    uint8_t* Sector(uint64_t sector) { return image_.get() + sector * kSectorSize; }
    const uint8_t* Sector(uint64_t sector) const { return image_.get() + sector * kSectorSize; }
    uint64_t Sectors() const { return sectors_; }

    // The contents the sector had before it was first written (its current
    // contents when it never was).
    const uint8_t* Original(uint64_t sector) const;
    // Every sector written at least once, in no particular order.
    std::vector<uint64_t> WrittenSectors() const;

    // A write of count sectors, or a flush (count 0).
    struct Event {
        uint64_t sector;
        uint32_t count;
        bool IsFlush() const { return count == 0; }
    };
    const std::vector<Event>& Events() const { return events_; }
    void ForgetEvents() { events_.clear(); }

    bool writesAllowed = false;
    bool written = false;
    uint64_t sectorsRead = 0;  // by ReadSectors, in all

private:
    // Only the low 32 bits of a count move data, as on the real back ends.
    bool Inside(uint64_t firstSector, uint64_t count) const;
    void KeepOriginals(uint64_t firstSector, uint32_t count);

    struct Free {
        void operator()(uint8_t* p) const;
        uint64_t bytes;
    };
    uint64_t sectors_;
    std::unique_ptr<uint8_t, Free> image_;
    // Sector number to its place in originals_, in 512-byte steps.
    std::unordered_map<uint64_t, size_t> originalAt_;
    std::vector<uint8_t> originals_;
    std::vector<Event> events_;
};
