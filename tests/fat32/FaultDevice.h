#pragma once
// Test devices for conversions stopped at any write: a device over an image
// that stops dead, fails one write or flush, runs out of memory or loses
// power with writes still in its cache, logging every write that reached the
// image; the fixture image itself in memory, opened as a volume; and the
// state of the undo data kept in it, and undo over the fault device.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"

namespace fault_test {

const uint64_t kSector = 512;

struct PowerCut {};

enum class Fault {
    kNone,
    kStopDead,    // write failAt and every later one never happen
    kFailOne,     // write failAt fails; later ones would work
    kFailFlush,   // flush failAt fails
    kPowerCut,    // before write failAt, power goes: of the writes since the
                  // last flush, a random part reached the disk
    kNoMemory,    // memory runs out at write failAt (it throws bad_alloc)
};

struct WrittenRun {
    uint64_t sector, count;
};

// Passes reads and writes to the image and logs every write that reached it,
// with a mark for each flush (count 0). With kPowerCut it holds writes, as a
// disk's cache does, until the next flush.
class FaultDevice : public CVolumeDevice {
public:
    FaultDevice(VolumeHandle handle, Fault fault, uint64_t failAt, uint32_t seed = 0)
        : CVolumeDevice(handle, 0), fault_(fault), failAt_(failAt), random_(seed) {}

    bool WriteSectors(const void* buffer, uint64_t firstSector, uint64_t count) override {
        if (++writes == 1)
            readsBeforeWrites = reads;
        if (stopped)
            throw PowerCut();
        if (writes == failAt_) {
            if (fault_ == Fault::kStopDead || fault_ == Fault::kPowerCut) {
                stopped = true;
                if (fault_ == Fault::kPowerCut)
                    LoseSomeCachedWrites();
                throw PowerCut();
            }
            if (fault_ == Fault::kFailOne)
                return false;
            if (fault_ == Fault::kNoMemory)
                throw std::bad_alloc();
        }
        if (fault_ == Fault::kPowerCut) {
            const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
            cache_.push_back({WrittenRun{firstSector, count}, std::vector<uint8_t>(bytes, bytes + count * kSector)});
            return true;
        }
        return Pass(buffer, firstSector, count);
    }
    bool ReadSectors(void* buffer, uint64_t firstSector, uint64_t count) override {
        if (++reads == noMemoryAtRead)
            throw std::bad_alloc();  // memory runs out just then
        for (uint64_t sector : unreadable)
            if (sector >= firstSector && sector < firstSector + count)
                return false;
        return CVolumeDevice::ReadSectors(buffer, firstSector, count);
    }
    bool Flush() override {
        ++flushes;
        if (stopped)
            throw PowerCut();
        if (fault_ == Fault::kFailFlush && flushes == failAt_)
            return false;
        for (const Cached& cached : cache_)
            Pass(cached.bytes.data(), cached.run.sector, cached.run.count);
        cache_.clear();
        log.push_back(WrittenRun{0, 0});
        return CVolumeDevice::Flush();
    }

    uint64_t writes = 0;
    uint64_t flushes = 0;
    uint64_t reads = 0;
    uint64_t readsBeforeWrites = 0;
    uint64_t noMemoryAtRead = 0;  // 0: never
    bool stopped = false;
    std::vector<WrittenRun> log;
    std::vector<uint64_t> unreadable;

private:
    struct Cached {
        WrittenRun run;
        std::vector<uint8_t> bytes;
    };

    bool Pass(const void* buffer, uint64_t firstSector, uint64_t count) {
        const bool done = CVolumeDevice::WriteSectors(buffer, firstSector, count);
        if (done)
            log.push_back(WrittenRun{firstSector, count});
        return done;
    }
    // Each cached write reached the disk or not, by the seed.
    void LoseSomeCachedWrites() {
        for (const Cached& cached : cache_)
            if (random_() % 2)
                Pass(cached.bytes.data(), cached.run.sector, cached.run.count);
        cache_.clear();
    }

    Fault fault_;
    uint64_t failAt_;
    std::mt19937 random_;
    std::vector<Cached> cache_;
};

// The fixture in memory (memfd, mapped), so that hundreds of runs cost no
// disk I/O and no copies.
class MemoryImage {
public:
    explicit MemoryImage(const std::string& bytes) : original(bytes) {
        fd_ = memfd_create("vz-fault-image", 0);
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(0, ftruncate(fd_, static_cast<off_t>(bytes.size())));
        void* mapped = mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        EXPECT_NE(MAP_FAILED, mapped);
        bytes_ = static_cast<char*>(mapped);
        std::memcpy(bytes_, bytes.data(), bytes.size());
    }
    ~MemoryImage() {
        munmap(bytes_, original.size());
        close(fd_);
    }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

    // Puts the original bytes back over the runs, or everywhere.
    void Restore(const std::vector<WrittenRun>& runs) {
        for (const WrittenRun& run : runs)
            std::memcpy(bytes_ + run.sector * kSector, original.data() + run.sector * kSector, run.count * kSector);
    }
    void Reset() { std::memcpy(bytes_, original.data(), original.size()); }
    // Puts other bytes of the same length over the whole image.
    void Load(const std::string& bytes) { std::memcpy(bytes_, bytes.data(), original.size()); }
    const char* Bytes() const { return bytes_; }
    bool IsOriginal() const { return std::memcmp(bytes_, original.data(), original.size()) == 0; }

    const std::string original;

private:
    int fd_ = -1;
    char* bytes_ = nullptr;
};

// The image opened for writing, as the command line opens a volume.
inline VolumeHandle Open(MemoryImage& image) {
    std::string whyNot;
    VolumeHandle handle = OpenVolumePath(image.Path(), true, &whyNot);
    EXPECT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
    return handle;
}

// What the undo data kept in the image says about it.
inline UndoState UndoStateOf(MemoryImage& image) {
    VolumeHandle handle = Open(image);
    const UndoState state = FindUndoData(handle);
    ReleaseVolume(handle);
    return state;
}

inline bool PutsBackNtfs(MemoryImage& image) {
    VolumeHandle handle = Open(image);
    const bool ntfs = UndoDataPutsBackNtfs(handle);
    ReleaseVolume(handle);
    return ntfs;
}

// Runs undo from the undo data in the image, or from undoFile, over a fault
// device; its message, empty when it succeeded. log: the writes and flushes
// that reached the image.
inline std::string Undo(MemoryImage& image, const std::string& undoFile, Fault fault = Fault::kNone,
                        uint64_t failAt = 0, std::vector<WrittenRun>* log = nullptr) {
    VolumeHandle handle = Open(image);
    FaultDevice device(handle, fault, failAt);
    ConversionOptions options;
    options.device = &device;
    std::string message;
    try {
        UndoNtfsToFat32(handle, undoFile, options);
    } catch (const SimpleException& e) {
        message = WideToAnsi(e.message);
    } catch (const PowerCut&) {
        message = "power cut";
    }
    if (log)
        *log = device.log;
    ReleaseVolume(handle);
    return message;
}

}  // namespace fault_test
