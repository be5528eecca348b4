// Conversions stopped at every write: a device that stops dead (as at a power
// cut or a kill) or fails one write, swept over every write of a fixture's
// conversion. After each, either NTFS's data and metadata are the bytes they
// were, or the undo file puts the whole image back bit for bit; a failed
// write is never reported as success. Which clusters NTFS uses comes from
// The Sleuth Kit (icat of $Bitmap), not from our reader.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

const uint64_t kSector = 512;

struct PowerCut {};

enum class Fault { kNone, kStopDead, kFailOne };

struct WrittenRun {
    uint64_t sector, count;
};

// Passes reads and writes to the image; at write number failAt (from 1) it
// stops dead (throws, so that nothing later reaches the volume) or fails that
// one write. Every write that reached the image is logged.
class FaultDevice : public CVolumeDevice {
public:
    FaultDevice(VolumeHandle handle, Fault fault, uint64_t failAt)
        : CVolumeDevice(handle, 0), fault_(fault), failAt_(failAt) {}
    bool WriteSectors(const void* buffer, uint64_t firstSector, uint64_t count) override {
        ++writes;
        if (fault_ != Fault::kNone && writes == failAt_) {
            if (fault_ == Fault::kStopDead) {
                stopped = true;
                throw PowerCut();
            }
            return false;
        }
        if (fault_ == Fault::kStopDead && stopped)
            throw PowerCut();
        const bool done = CVolumeDevice::WriteSectors(buffer, firstSector, count);
        if (done)
            log.push_back(WrittenRun{firstSector, static_cast<uint32_t>(count)});
        return done;
    }

    uint64_t writes = 0;
    bool stopped = false;
    std::vector<WrittenRun> log;

private:
    Fault fault_;
    uint64_t failAt_;
};

std::string Quote(const std::string& text) { return "'" + text + "'"; }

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

    // Puts the original bytes back over the runs.
    void Restore(const std::vector<WrittenRun>& runs) {
        for (const WrittenRun& run : runs)
            std::memcpy(bytes_ + run.sector * kSector, original.data() + run.sector * kSector, run.count * kSector);
    }
    const char* Bytes() const { return bytes_; }
    bool IsOriginal() const { return std::memcmp(bytes_, original.data(), original.size()) == 0; }

    const std::string original;

private:
    int fd_ = -1;
    char* bytes_ = nullptr;
};

// Sectors NTFS has data or metadata in: clusters set in $Bitmap (read by The
// Sleuth Kit) and the backup boot sector at the end.
std::vector<bool> NtfsSectors(const fs::path& image, const std::string& bytes) {
    const uint8_t* boot = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint64_t clusterBytes = uint64_t(boot[0x0B] | boot[0x0C] << 8) * boot[0x0D];
    const Command bitmap = RunTool("icat -f ntfs " + Quote(image.string()) + " 6");
    EXPECT_EQ(0, bitmap.exitCode);
    std::vector<bool> used(bytes.size() / kSector, false);
    for (uint64_t sector = 0; sector < used.size(); ++sector) {
        const uint64_t cluster = sector * kSector / clusterBytes;
        used[sector] = cluster / 8 < bitmap.output.size() && (bitmap.output[cluster / 8] >> (cluster % 8) & 1);
    }
    used.back() = true;
    return used;
}

bool SameNtfsBytes(const char* now, const std::string& original, const std::vector<bool>& ntfsSectors) {
    for (uint64_t sector = 0; sector < ntfsSectors.size(); ++sector)
        if (ntfsSectors[sector] && std::memcmp(&now[sector * kSector], &original[sector * kSector], kSector) != 0)
            return false;
    return true;
}

// Index (from 0) of the first logged write that lands in NTFS's sectors.
size_t FirstNtfsWrite(const std::vector<WrittenRun>& log, const std::vector<bool>& ntfsSectors) {
    for (size_t i = 0; i < log.size(); ++i)
        for (uint64_t s = log[i].sector; s < log[i].sector + log[i].count; ++s)
            if (ntfsSectors[s])
                return i;
    return log.size();
}

// Every write of a conversion of up to 300 writes (the fixture's); of a
// bigger one every write up to 40, those around the first write into NTFS's
// sectors, the last 40 (the FATs and the boot sector) and about 100 between.
std::vector<uint64_t> SampleWrites(uint64_t total, uint64_t firstNtfsWrite) {
    std::vector<uint64_t> sample;
    const uint64_t stride = total <= 300 ? 1 : total / 100;
    for (uint64_t k = 1; k <= total; ++k) {
        const bool edge = k <= 40 || k + 40 > total || (k + 5 > firstNtfsWrite + 1 && k < firstNtfsWrite + 7);
        if (edge || k % stride == 0)
            sample.push_back(k);
    }
    return sample;
}

struct Outcome {
    bool converted;
    std::string message;
    std::vector<WrittenRun> log;
};

Outcome Convert(MemoryImage& image, Fault fault, uint64_t failAt, const std::string& undoFile, uint64_t* writes = nullptr) {
    std::error_code ignored;
    fs::remove(undoFile, ignored);
    std::string whyNot;
    VolumeHandle handle = OpenVolumePath(image.Path(), true, &whyNot);
    EXPECT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
    FaultDevice device(handle, fault, failAt);
    ConversionOptions options;
    options.undoFile = undoFile;
    options.device = &device;
    Outcome run{true, std::string(), {}};
    try {
        ConvertNtfsToFat32(nullptr, handle, options);
    } catch (const SimpleException& e) {
        run = {false, WideToAnsi(e.message), {}};
    } catch (const PowerCut&) {
        run = {false, "power cut", {}};
    }
    run.log = device.log;
    if (writes)
        *writes = device.writes;
    ReleaseVolume(handle);
    return run;
}

void Undo(MemoryImage& image, const std::string& undoFile) {
    std::string whyNot;
    VolumeHandle handle = OpenVolumePath(image.Path(), true, &whyNot);
    ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
    try {
        UndoNtfsToFat32(handle, undoFile, ConversionOptions());
    } catch (const SimpleException& e) {
        ADD_FAILURE() << WideToAnsi(e.message);
    }
    ReleaseVolume(handle);
}

// Each test runs on each fixture volume (a folder of the source tree with its
// volume.img.xz): a filled volume of 4 KiB clusters, and a small one whose
// FAT32 clusters are 512 bytes, eight to an NTFS cluster.
class WriteFaultTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (RunTool("command -v xz icat").exitCode != 0)
            GTEST_SKIP() << "xz and The Sleuth Kit are needed";
        unpacked = dir.path() / "original.img";
        const fs::path fixture = fs::path(VZ_SOURCE_DIR) / GetParam() / "volume.img.xz";
        ASSERT_EQ(0, RunTool("xz -dc " + Quote(fixture.string()) + " > " + Quote(unpacked.string())).exitCode);
        original = ReadWholeFile(unpacked);
        ntfsSectors = NtfsSectors(unpacked, original);
        // In memory too where there is a tmpfs: the undo file is flushed on every run.
        const fs::path shm = "/dev/shm";
        undoFile = (fs::is_directory(shm) ? shm / ("vz-fault-" + std::to_string(getpid()) + ".undo")
                                          : dir.path() / "volume.undo")
                       .string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove(undoFile, ignored);
    }

    TempDir dir;
    fs::path unpacked;
    std::string original;
    std::vector<bool> ntfsSectors;
    std::string undoFile;
};

// The whole conversion, once, with its writes in order: clusters NTFS does
// not use come first, and the boot sector is the very last write.
TEST_P(WriteFaultTest, WritesNtfsFreeClustersFirstAndTheBootSectorLast) {
    MemoryImage image(original);
    uint64_t writes = 0;
    const Outcome run = Convert(image, Fault::kNone, 0, undoFile, &writes);
    ASSERT_TRUE(run.converted) << run.message;
    // At least the clusters, both FAT copies, FSInfo, the backup boot
    // sector and the boot sector.
    ASSERT_GE(writes, 6u);
    ASSERT_EQ(writes, run.log.size());
    EXPECT_EQ(0u, run.log.back().sector);
    const size_t firstNtfsWrite = FirstNtfsWrite(run.log, ntfsSectors);
    EXPECT_GT(firstNtfsWrite, 0u) << "the fixture's conversion writes some clusters NTFS does not use";
    EXPECT_LT(firstNtfsWrite, run.log.size());
    // The converted volume reads as FAT32 to dosfstools.
    const fs::path converted = dir.path() / "converted.img";
    WriteWholeFile(converted, std::string(image.Bytes(), original.size()));
    const Command fsck = RunTool("fsck.fat -n " + Quote(converted.string()));
    EXPECT_TRUE(UnexpectedFsckLines(fsck.output).empty()) << fsck.output;
    Undo(image, undoFile);
    EXPECT_TRUE(image.IsOriginal()) << "undo after a finished conversion";
}

// Every k: stopped dead at write k, or write k failing. The run never reports
// success; the NTFS bytes are untouched or the undo file restores every byte.
TEST_P(WriteFaultTest, StoppedOrFailingAtAnyWriteLeavesNtfsOrCanBeUndone) {
    MemoryImage image(original);
    uint64_t total = 0;
    const Outcome full = Convert(image, Fault::kNone, 0, undoFile, &total);
    ASSERT_TRUE(full.converted) << full.message;
    image.Restore(full.log);
    ASSERT_TRUE(image.IsOriginal());

    size_t ntfsIntactRuns = 0, undoneRuns = 0;
    const uint64_t firstNtfsWrite = FirstNtfsWrite(full.log, ntfsSectors);
    const std::vector<uint64_t> sample = SampleWrites(total, firstNtfsWrite);
    for (Fault fault : {Fault::kStopDead, Fault::kFailOne}) {
        for (uint64_t k : sample) {
            const Outcome run = Convert(image, fault, k, undoFile);
            const std::string what = (fault == Fault::kStopDead ? "stopped dead at write " : "write failing: ") +
                                     std::to_string(k) + " of " + std::to_string(total);
            EXPECT_FALSE(run.converted) << what << " was reported as a success";
            // Up to the first write into NTFS's sectors, a stop or a failed
            // write leaves NTFS as it was without any undo.
            if (k <= firstNtfsWrite) {
                EXPECT_TRUE(SameNtfsBytes(image.Bytes(), original, ntfsSectors)) << what;
                ++ntfsIntactRuns;
            }
            // Undo always brings back every byte, whatever NTFS looks like.
            Undo(image, undoFile);
            if (!image.IsOriginal()) {
                ADD_FAILURE() << what << ": undo did not restore the original image";
                return;
            }
            ++undoneRuns;
        }
    }
    EXPECT_EQ(2 * sample.size(), undoneRuns);
    // Consecutive clusters go in one write: the clusters NTFS does not use
    // may all be one write, stopped dead and failing.
    EXPECT_GE(ntfsIntactRuns, 2u) << "the sweep reached stops before the last step";
}

// A stop once every cluster NTFS does not use was written, at the first write
// into NTFS's sectors, leaves a volume that The Sleuth Kit lists exactly as
// before, with no undo at all.
TEST_P(WriteFaultTest, StopBeforeTheLastStepLeavesTheNtfsVolumeReadable) {
    MemoryImage image(original);
    const Command before = RunTool("fls -r -p -f ntfs " + Quote(unpacked.string()));
    ASSERT_EQ(0, before.exitCode);
    const Outcome full = Convert(image, Fault::kNone, 0, std::string());
    ASSERT_TRUE(full.converted) << full.message;
    image.Restore(full.log);
    const size_t firstNtfsWrite = FirstNtfsWrite(full.log, ntfsSectors);
    ASSERT_GT(firstNtfsWrite, 0u);
    const Outcome run = Convert(image, Fault::kStopDead, firstNtfsWrite + 1, std::string());
    EXPECT_FALSE(run.converted);
    ASSERT_EQ(firstNtfsWrite, run.log.size());
    EXPECT_TRUE(SameNtfsBytes(image.Bytes(), original, ntfsSectors));
    const fs::path stopped = dir.path() / "stopped.img";
    WriteWholeFile(stopped, std::string(image.Bytes(), original.size()));
    const Command after = RunTool("fls -r -p -f ntfs " + Quote(stopped.string()));
    EXPECT_EQ(0, after.exitCode);
    EXPECT_EQ(before.output, after.output);
}

INSTANTIATE_TEST_SUITE_P(Volumes, WriteFaultTest,
                         ::testing::Values("tests/fat32/fixtures/convert", "tests/e2e/volumes/small4k64m"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return fs::path(info.param).filename().string();
                         });

}  // namespace
