// Conversions stopped at every write: a device that stops dead (as at a kill),
// fails one write or one flush, or loses power with writes still in its
// cache, swept over the writes of fixture conversions. After each, the run
// never reports success, and either NTFS's data and metadata are the bytes
// they were, or `undo` puts the whole image back bit for bit: by default from
// the undo data the conversion kept in the volume, with no undo file at all.
// Which clusters NTFS uses comes from The Sleuth Kit (icat of $Bitmap), not
// from our reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "tests/fat32/FaultDevice.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

using namespace fault_test;

const uint64_t kLocatorSector = 15;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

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

bool IsFlush(const WrittenRun& run) { return run.count == 0; }

bool TouchesNtfs(const WrittenRun& run, const std::vector<bool>& ntfsSectors) {
    for (uint64_t s = run.sector; s < run.sector + run.count; ++s)
        if (ntfsSectors[s])
            return true;
    return false;
}

// Index in the log of the first write into NTFS's sectors.
size_t FirstNtfsWrite(const std::vector<WrittenRun>& log, const std::vector<bool>& ntfsSectors) {
    for (size_t i = 0; i < log.size(); ++i)
        if (!IsFlush(log[i]) && TouchesNtfs(log[i], ntfsSectors))
            return i;
    return log.size();
}

std::vector<WrittenRun> WritesOnly(const std::vector<WrittenRun>& log) {
    std::vector<WrittenRun> writes;
    for (const WrittenRun& run : log)
        if (!IsFlush(run))
            writes.push_back(run);
    return writes;
}

// Every write of a conversion of up to 300 writes; of a bigger one every
// write up to 40, those around the first write into NTFS's sectors, the
// last 40 (the FATs and the boot sector) and about 100 between.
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
    uint64_t writes = 0, flushes = 0;
};

// An empty undoFile keeps the undo data in the volume.
Outcome Convert(FaultDevice& device, const std::string& undoFile) {
    std::error_code ignored;
    if (!undoFile.empty())
        fs::remove(undoFile, ignored);
    ConversionOptions options;
    options.undoFile = undoFile;
    options.device = &device;
    Outcome run{true, std::string(), {}};
    try {
        ConvertNtfsToFat32(nullptr, device.handle, options);
    } catch (const SimpleException& e) {
        run.converted = false;
        run.message = WideToAnsi(e.message);
    } catch (const PowerCut&) {
        run.converted = false;
        run.message = "power cut";
    }
    run.log = device.log;
    run.writes = device.writes;
    run.flushes = device.flushes;
    return run;
}

Outcome Convert(MemoryImage& image, Fault fault, uint64_t failAt, const std::string& undoFile, uint32_t seed = 0) {
    VolumeHandle handle = Open(image);
    FaultDevice device(handle, fault, failAt, seed);
    Outcome run = Convert(device, undoFile);
    ReleaseVolume(handle);
    return run;
}

// Each test runs on each fixture volume (a folder of the source tree with its
// volume.img.xz): a filled volume of 4 KiB clusters, and a small one whose
// FAT32 clusters are 512 bytes, eight to an NTFS cluster. On both, mkntfs put
// $MFT where the FAT copies go.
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

    // After a stopped conversion or undo: every sector NTFS uses as it was
    // (a run stopped before the locator, or an undo stopped once it had put
    // the locator back, leaves new bytes only in clusters NTFS counts as
    // free), or undo from the volume puts back every bit. Leaves the image
    // original for the next run.
    void ExpectNtfsOrUndone(MemoryImage& image, const std::string& what) {
        if (UndoStateOf(image) == UndoState::kNone) {
            EXPECT_TRUE(SameNtfsBytes(image.Bytes(), original, ntfsSectors))
                << what << ": no undo data, and NTFS's sectors changed";
            image.Reset();
        } else {
            const std::string message = Undo(image, std::string());
            EXPECT_EQ("", message) << what;
        }
        ASSERT_TRUE(image.IsOriginal()) << what << ": not the original image";
    }

    TempDir dir;
    fs::path unpacked;
    std::string original;
    std::vector<bool> ntfsSectors;
    std::string undoFile;
};

// The whole conversion, once, with undo data kept in the volume: the undo
// data and the clusters NTFS does not use, a flush, the locator, a flush,
// NTFS's own sectors and the FAT area, a flush, the boot sector, a flush.
// The result reads as FAT32 to dosfstools, and undo puts every bit back.
TEST_P(WriteFaultTest, WritesInOrderWithFlushesAndUndoesFromTheVolume) {
    MemoryImage image(original);
    const Outcome run = Convert(image, Fault::kNone, 0, std::string());
    ASSERT_TRUE(run.converted) << run.message;
    const std::vector<WrittenRun>& log = run.log;
    ASSERT_GE(log.size(), 10u);
    const size_t firstNtfs = FirstNtfsWrite(log, ntfsSectors);
    ASSERT_LT(firstNtfs + 1, log.size());
    EXPECT_GT(firstNtfs, 1u) << "the undo data and the NTFS-free clusters come first";
    EXPECT_TRUE(IsFlush(log[firstNtfs - 1])) << "a flush before the first write NTFS would notice";
    EXPECT_EQ(kLocatorSector, log[firstNtfs].sector) << "the locator is the first such write";
    EXPECT_TRUE(IsFlush(log[firstNtfs + 1])) << "the locator is flushed alone";
    ASSERT_GE(log.size(), 3u);
    EXPECT_TRUE(IsFlush(log[log.size() - 3]));
    EXPECT_EQ(0u, log[log.size() - 2].sector) << "the boot sector is written last";
    EXPECT_TRUE(IsFlush(log.back()));
    EXPECT_EQ(UndoState::kConverted, UndoStateOf(image));
    EXPECT_TRUE(PutsBackNtfs(image));

    const fs::path converted = dir.path() / "converted.img";
    WriteWholeFile(converted, std::string(image.Bytes(), original.size()));
    const Command fsck = RunTool("fsck.fat -n " + Quote(converted.string()));
    EXPECT_TRUE(UnexpectedFsckLines(fsck.output).empty()) << fsck.output;
    const Command attrib = RunTool("MTOOLS_SKIP_CHECK=1 mattrib -i " + Quote(converted.string()) +
                                   " ::/vuzazeduvu-undo.bin");
    EXPECT_NE(std::string::npos, attrib.output.find("SHR")) << attrib.output;

    EXPECT_EQ("", Undo(image, std::string()));
    EXPECT_TRUE(image.IsOriginal()) << "undo after a finished conversion";
    EXPECT_EQ(UndoState::kNone, UndoStateOf(image));
    EXPECT_NE("", Undo(image, std::string())) << "a second undo finds nothing to put back";
    EXPECT_TRUE(image.IsOriginal());
}

// Every sampled k, with no undo file: stopped dead at write k, write k
// failing, flush k failing. The run never reports success, stops at the
// first failure, and leaves NTFS as it was or restorable from the volume.
TEST_P(WriteFaultTest, StoppedOrFailingAnywhereIsUndoneFromTheVolume) {
    MemoryImage image(original);
    const Outcome full = Convert(image, Fault::kNone, 0, std::string());
    ASSERT_TRUE(full.converted) << full.message;
    ASSERT_EQ("", Undo(image, std::string()));
    ASSERT_TRUE(image.IsOriginal());

    const uint64_t firstNtfsWrite = FirstNtfsWrite(WritesOnly(full.log), ntfsSectors);
    size_t restoredFromVolume = 0;
    for (Fault fault : {Fault::kStopDead, Fault::kFailOne, Fault::kFailFlush, Fault::kNoMemory}) {
        const uint64_t total = fault == Fault::kFailFlush ? full.flushes : full.writes;
        for (uint64_t k : SampleWrites(total, fault == Fault::kFailFlush ? 0 : firstNtfsWrite)) {
            const std::string what = std::string(fault == Fault::kStopDead    ? "stopped dead at write "
                                                  : fault == Fault::kFailOne   ? "write failing: "
                                                  : fault == Fault::kNoMemory  ? "memory running out at write "
                                                                               : "flush failing: ") +
                                     std::to_string(k) + " of " + std::to_string(total);
            const Outcome run = Convert(image, fault, k, std::string());
            EXPECT_FALSE(run.converted) << what << " was reported as a success";
            if (fault == Fault::kFailOne) {
                EXPECT_EQ(k - 1, WritesOnly(run.log).size()) << what << ": the run went on after it";
            }
            const bool beforeLocator = fault == Fault::kFailFlush ? k == 1 : k <= firstNtfsWrite;
            if (fault != Fault::kStopDead) {
                EXPECT_NE(std::string::npos, run.message.find(beforeLocator ? "still the NTFS volume" : "partly converted"))
                    << what << ": " << run.message;
            }
            if (UndoStateOf(image) != UndoState::kNone)
                ++restoredFromVolume;
            ASSERT_NO_FATAL_FAILURE(ExpectNtfsOrUndone(image, what));
        }
    }
    EXPECT_GT(restoredFromVolume, 0u) << "the sweep reached stops after the locator";
}

// A power cut before any write k: of the writes since the last completed
// flush, a random part (three seeds) reached the disk. The volume is the
// original NTFS or undo puts it back.
TEST_P(WriteFaultTest, PowerCutWithWritesLostFromTheCacheIsUndone) {
    MemoryImage image(original);
    const Outcome full = Convert(image, Fault::kNone, 0, std::string());
    ASSERT_TRUE(full.converted) << full.message;
    ASSERT_EQ("", Undo(image, std::string()));
    const uint64_t firstNtfsWrite = FirstNtfsWrite(WritesOnly(full.log), ntfsSectors);
    for (uint64_t k : SampleWrites(full.writes + 1, firstNtfsWrite)) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            const std::string what = "power cut before write " + std::to_string(k) + ", seed " + std::to_string(seed);
            const Outcome run = Convert(image, Fault::kPowerCut, k, std::string(), seed);
            if (k > full.writes) {
                EXPECT_TRUE(run.converted) << what;
                ASSERT_EQ("", Undo(image, std::string()));
                ASSERT_TRUE(image.IsOriginal());
                continue;
            }
            EXPECT_FALSE(run.converted) << what;
            ASSERT_NO_FATAL_FAILURE(ExpectNtfsOrUndone(image, what));
        }
    }
}

// An undo stopped dead or failing at any of its writes is finished by a
// second undo; once it has put the locator back, only the zeros of the undo
// data's clusters may be missing.
TEST_P(WriteFaultTest, UndoStoppedAnywhereIsFinishedByAnotherUndo) {
    MemoryImage image(original);
    ASSERT_TRUE(Convert(image, Fault::kNone, 0, std::string()).converted);
    VolumeHandle handle = Open(image);
    FaultDevice counter(handle, Fault::kNone, 0);
    ConversionOptions options;
    options.device = &counter;
    UndoNtfsToFat32(handle, std::string(), options);
    ReleaseVolume(handle);
    const uint64_t undoWrites = counter.writes;
    ASSERT_TRUE(image.IsOriginal());
    ASSERT_GT(undoWrites, 3u);

    for (Fault fault : {Fault::kStopDead, Fault::kFailOne}) {
        for (uint64_t k = 1; k <= undoWrites; k += std::max<uint64_t>(1, undoWrites / 60)) {
            ASSERT_TRUE(Convert(image, Fault::kNone, 0, std::string()).converted);
            const std::string what = (fault == Fault::kStopDead ? "undo stopped at write " : "undo write failing: ") +
                                     std::to_string(k);
            // A failed write while the undo data's clusters get their zeros
            // back costs NTFS nothing: that undo still succeeds.
            const std::string message = Undo(image, std::string(), fault, k);
            if (fault == Fault::kStopDead) {
                EXPECT_NE("", message) << what;
            }
            if (fault == Fault::kFailOne && UndoStateOf(image) != UndoState::kNone) {
                EXPECT_NE(std::string::npos, message.find("put it back again")) << what << ": " << message;
            }
            ASSERT_NO_FATAL_FAILURE(ExpectNtfsOrUndone(image, what));
        }
    }
}

// Memory running out before the first write (at the first read, half-way
// through, at the last read before the first write) refuses the volume with
// nothing written, in words that say so.
TEST_P(WriteFaultTest, MemoryRunningOutBeforeTheFirstWriteRefusesUntouched) {
    MemoryImage image(original);
    VolumeHandle handle = Open(image);
    FaultDevice probe(handle, Fault::kNone, 0);
    const Outcome full = Convert(probe, std::string());
    ReleaseVolume(handle);
    ASSERT_TRUE(full.converted) << full.message;
    const uint64_t readsBefore = probe.readsBeforeWrites;
    ASSERT_GT(readsBefore, 2u);
    ASSERT_EQ("", Undo(image, std::string()));
    ASSERT_TRUE(image.IsOriginal());
    for (uint64_t k : {uint64_t{1}, readsBefore / 2, readsBefore}) {
        const std::string what = "memory running out at read " + std::to_string(k) + " of " +
                                 std::to_string(readsBefore);
        handle = Open(image);
        FaultDevice device(handle, Fault::kNone, 0);
        device.noMemoryAtRead = k;
        const Outcome run = Convert(device, std::string());
        ReleaseVolume(handle);
        EXPECT_FALSE(run.converted) << what;
        EXPECT_NE(std::string::npos, run.message.find("not enough memory")) << what << ": " << run.message;
        // Read and planned, or about to write its undo data: either way
        // the message says the volume is as it was.
        EXPECT_TRUE(run.message.find("Nothing was written") != std::string::npos ||
                    run.message.find("still the NTFS volume it was") != std::string::npos)
            << what << ": " << run.message;
        EXPECT_TRUE(WritesOnly(run.log).empty()) << what;
        ASSERT_TRUE(image.IsOriginal()) << what;
    }
}

// Sectors that cannot be read before the first write refuse the volume with
// nothing written: data to be moved, and old contents the undo data needs.
TEST_P(WriteFaultTest, ReadErrorsBeforeTheFirstWriteRefuseUntouched) {
    MemoryImage image(original);
    const Outcome full = Convert(image, Fault::kNone, 0, std::string());
    ASSERT_TRUE(full.converted) << full.message;
    ASSERT_EQ("", Undo(image, std::string()));
    const std::vector<WrittenRun> writes = WritesOnly(full.log);
    const size_t firstNtfs = FirstNtfsWrite(writes, ntfsSectors);
    ASSERT_LT(firstNtfs + 2, writes.size());
    const struct {
        const char* why;
        uint64_t sector;
        const char* message;
    } kCases[] = {
        {"a sector NTFS uses that the conversion overwrites", writes[firstNtfs + 1].sector, "could not all be read"},
        {"the last FAT sector", writes[writes.size() - 4].sector + writes[writes.size() - 4].count - 1,
         "could not all be read"},
        {"the first cluster the undo data goes to", writes[0].sector, "Cannot read"},
    };
    for (const auto& c : kCases) {
        VolumeHandle handle = Open(image);
        FaultDevice device(handle, Fault::kNone, 0);
        device.unreadable = {c.sector};
        const Outcome run = Convert(device, std::string());
        ReleaseVolume(handle);
        EXPECT_FALSE(run.converted) << c.why;
        EXPECT_NE(std::string::npos, run.message.find(c.message)) << c.why << ": " << run.message;
        EXPECT_NE(std::string::npos, run.message.find("Nothing was written")) << c.why << ": " << run.message;
        EXPECT_TRUE(WritesOnly(run.log).empty()) << c.why;
        ASSERT_TRUE(image.IsOriginal()) << c.why;
    }
}

// With an undo file instead: every stop or failed write is put back from it.
TEST_P(WriteFaultTest, StoppedOrFailingAtAnyWriteIsUndoneFromAnUndoFile) {
    MemoryImage image(original);
    const Outcome full = Convert(image, Fault::kNone, 0, undoFile);
    ASSERT_TRUE(full.converted) << full.message;
    EXPECT_EQ(UndoState::kNone, UndoStateOf(image)) << "an undo file instead of undo data in the volume";
    image.Restore(WritesOnly(full.log));
    ASSERT_TRUE(image.IsOriginal());

    const uint64_t firstNtfsWrite = FirstNtfsWrite(WritesOnly(full.log), ntfsSectors);
    for (Fault fault : {Fault::kStopDead, Fault::kFailOne}) {
        for (uint64_t k : SampleWrites(full.writes, firstNtfsWrite)) {
            const Outcome run = Convert(image, fault, k, undoFile);
            const std::string what = (fault == Fault::kStopDead ? "stopped dead at write " : "write failing: ") +
                                     std::to_string(k) + " of " + std::to_string(full.writes);
            EXPECT_FALSE(run.converted) << what << " was reported as a success";
            if (k <= firstNtfsWrite) {
                EXPECT_TRUE(SameNtfsBytes(image.Bytes(), original, ntfsSectors)) << what;
            }
            EXPECT_EQ("", Undo(image, undoFile)) << what;
            ASSERT_TRUE(image.IsOriginal()) << what << ": undo did not restore the original image";
        }
    }
}

// A stop once every cluster NTFS does not use was written, right before the
// locator, leaves a volume that The Sleuth Kit lists exactly as before.
TEST_P(WriteFaultTest, StopBeforeTheLocatorLeavesTheNtfsVolumeReadable) {
    MemoryImage image(original);
    const Command before = RunTool("fls -r -p -f ntfs " + Quote(unpacked.string()));
    ASSERT_EQ(0, before.exitCode);
    const Outcome full = Convert(image, Fault::kNone, 0, std::string());
    ASSERT_TRUE(full.converted) << full.message;
    ASSERT_EQ("", Undo(image, std::string()));
    const size_t firstNtfsWrite = FirstNtfsWrite(WritesOnly(full.log), ntfsSectors);
    const Outcome run = Convert(image, Fault::kStopDead, firstNtfsWrite + 1, std::string());
    EXPECT_FALSE(run.converted);
    EXPECT_TRUE(SameNtfsBytes(image.Bytes(), original, ntfsSectors));
    EXPECT_EQ(UndoState::kNone, UndoStateOf(image));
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
