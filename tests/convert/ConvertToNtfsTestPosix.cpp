// Conversions of FAT32 fixture volumes to NTFS in memory: the result read
// back with the NTFS reader against the FAT32 reader's tree of the original,
// every file byte for byte; the writes in their flushed steps; stops at every
// write and flush put back bit for bit from the undo data kept in the volume;
// and the refusals, which leave the image untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/convert/fat32_to_ntfs/ConvertToNtfs.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/fat32/FatVolumeReader.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/VolumeTree.h"
#include "engine/volume/VolumeAccess.h"
#include "tests/fat32/FatImages.h"
#include "tests/fat32/FaultDevice.h"
#include "tests/ntfs/NtfsImage.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;
using namespace fault_test;

namespace {

uint32_t Le16(const char* b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }
uint32_t Le32(const char* b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
uint32_t Le16(const std::string& b, size_t at) { return Le16(b.data(), at); }
uint32_t Le32(const std::string& b, size_t at) { return Le32(b.data(), at); }

// The 512-byte sectors FAT32 uses in the original image, from its boot
// sector and first FAT alone: the boot area, the FAT copies and every
// cluster whose FAT entry is not free.
std::vector<bool> FatUsedSectors(const std::string& image) {
    const uint32_t ratio = Le16(image, 11) / 512, perCluster = image[13] * ratio;
    const uint64_t reserved = Le16(image, 14) * ratio, fatSectors = Le32(image, 36) * ratio;
    const uint64_t dataStart = reserved + uint8_t(image[16]) * fatSectors;
    const uint64_t total = uint64_t(Le32(image, 32)) * ratio;
    std::vector<bool> used(image.size() / kSector, false);
    for (uint64_t s = 0; s < dataStart; ++s)
        used[s] = true;
    const uint64_t clusters = (total - dataStart) / perCluster;
    for (uint64_t c = 2; c < clusters + 2; ++c)
        if (Le32(image, reserved * kSector + c * 4) & 0x0FFFFFFF)
            for (uint64_t s = 0; s < perCluster; ++s)
                used[dataStart + (c - 2) * perCluster + s] = true;
    return used;
}

bool FatSectorsOriginal(const MemoryImage& image, const std::vector<bool>& used) {
    for (uint64_t s = 0; s < used.size(); ++s)
        if (used[s] && std::memcmp(image.Bytes() + s * kSector, image.original.data() + s * kSector, kSector) != 0)
            return false;
    return true;
}

struct Outcome {
    bool converted = false;
    std::string message;
    std::vector<WrittenRun> log;
    uint64_t writes = 0, flushes = 0;
};

// options: an undo file or none (noUndo); by default the undo data goes into
// the volume.
Outcome Convert(MemoryImage& image, Fault fault = Fault::kNone, uint64_t failAt = 0, uint32_t seed = 0,
                bool dryRun = false, ConversionOptions options = ConversionOptions()) {
    VolumeHandle handle = Open(image);
    FaultDevice device(handle, fault, failAt, seed);
    options.device = &device;
    std::error_code ignored;
    if (!options.undoFile.empty())
        fs::remove(options.undoFile, ignored);
    Outcome run;
    try {
        if (dryRun)
            PlanFat32ToNtfs(nullptr, handle, options);
        else
            ConvertFat32ToNtfs(nullptr, handle, options);
        run.converted = true;
    } catch (const SimpleException& e) {
        run.message = WideToAnsi(e.message);
    } catch (const PowerCut&) {
        run.message = "power cut";
    }
    run.log = device.log;
    run.writes = device.writes;
    run.flushes = device.flushes;
    ReleaseVolume(handle);
    return run;
}

Bytes AsBytes(const char* data, size_t size) { return Bytes(data, data + size); }

// The bytes of a FAT32 file of the original image, from its cluster runs.
std::string FatFileBytes(const FatVolume& volume, uint32_t index, const std::string& image) {
    std::string bytes;
    const FatItem& item = volume.tree.Item(index);
    for (uint32_t r = 0; r < item.runCount; ++r) {
        const FatRun& run = volume.tree.Runs(index)[r];
        bytes += image.substr(volume.boot.ClusterSector512(run.firstCluster) * kSector,
                              uint64_t{run.clusterCount} * volume.boot.clusterBytes);
    }
    return bytes.substr(0, item.size);
}

std::string NtfsFileBytes(const FILE_ITEM& item, uint32_t clusterBytes, const char* image) {
    std::string bytes;
    for (const auto& run : item.data.runs)
        bytes.append(image + run.runLcn * clusterBytes, run.runLength * clusterBytes);
    return bytes.substr(0, item.data.size);
}

void CollectNtfs(const FILE_ITEM* folder, const std::wstring& path, std::map<std::wstring, const FILE_ITEM*>* out) {
    for (const FILE_ITEM* child = folder->firstChild; child; child = child->nextSibling) {
        const std::u16string_view name = child->LinkName();
        const std::wstring childPath = path + L"/" + std::wstring(name.begin(), name.end());
        (*out)[childPath] = child;
        if (child->isDirectory)
            CollectNtfs(child, childPath, out);
    }
}

class ConvertToNtfsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!HaveFatTools())
            GTEST_SKIP() << "xz, dosfstools, mtools and The Sleuth Kit are needed";
        image_.reset(new MemoryImage(ReadWholeFile(UnpackFatVolume(GetParam(), dir_.path()))));
    }
    TempDir dir_;
    std::unique_ptr<MemoryImage> image_;
};

TEST_P(ConvertToNtfsTest, KeepsEveryFileInPlaceAndUndoGivesTheImageBack) {
    MemoryImage& image = *image_;
    const Outcome run = Convert(image);
    ASSERT_TRUE(run.converted) << run.message;
    EXPECT_EQ(UndoState::kConverted, UndoStateOf(image));
    EXPECT_FALSE(PutsBackNtfs(image));

    Bytes original = AsBytes(image.original.data(), image.original.size());
    MemoryDevice fatDevice(&original);
    const std::unique_ptr<FatVolume> fat = ReadFatVolume(&fatDevice);
    Bytes converted = AsBytes(image.Bytes(), image.original.size());
    MemoryDevice ntfsDevice(&converted);
    CNTFSVolume volume(&ntfsDevice);
    const std::unique_ptr<FileTree> tree = ScanVolumeTree(&volume);
    std::map<std::wstring, const FILE_ITEM*> ntfs;
    CollectNtfs(tree->Root(), L"", &ntfs);

    size_t items = 0;
    for (uint32_t i = 1; i < fat->tree.ItemCount(); ++i) {
        const std::wstring path = L"/" + fat->tree.Path(i);
        const FatItem& item = fat->tree.Item(i);
        ASSERT_TRUE(ntfs.count(path)) << WideToAnsi(path);
        const FILE_ITEM* found = ntfs[path];
        EXPECT_EQ(item.IsDirectory(), found->isDirectory) << WideToAnsi(path);
        EXPECT_EQ(item.attributes & 0x07u, found->fileAttributes & 0x07u) << WideToAnsi(path);
        if (!item.IsDirectory()) {
            EXPECT_TRUE(FatFileBytes(*fat, i, image.original) == NtfsFileBytes(*found, volume.clusterSize, image.Bytes()))
                << WideToAnsi(path);
        }
        ++items;
    }
    // Nothing else but NTFS's own files and the undo data.
    size_t others = 0;
    for (const auto& entry : ntfs)
        if (entry.first.compare(0, 2, L"/$") != 0 && entry.first.find(L"/$Extend") != 0)
            ++others;
    EXPECT_EQ(items + 1, others);

    const FILE_ITEM* undo = ntfs[L"/vuzazeduvu-undo.bin"];
    ASSERT_NE(nullptr, undo);
    EXPECT_EQ(0x07u, undo->fileAttributes & 0x07u) << "read-only, hidden, system";
    uint64_t held = 0;
    bool holdsFat = false;
    const uint64_t fatLcn = fat->boot.reservedSectors512 * kSector / volume.clusterSize;
    for (const auto& r : undo->data.runs) {
        held += r.runLength * volume.clusterSize;
        holdsFat = holdsFat || (uint64_t(r.runLcn) <= fatLcn && fatLcn < r.runLcn + r.runLength);
    }
    EXPECT_EQ(held, undo->data.size);
    EXPECT_TRUE(holdsFat) << "the FAT stays owned while the way back exists";
    const uint64_t lastSector = image.original.size() - volume.bytesPerSector;
    EXPECT_EQ(0, std::memcmp(image.Bytes(), image.Bytes() + lastSector, 512)) << "backup boot sector";
    EXPECT_EQ(0, std::memcmp(image.Bytes() + 15 * kSector, "VZUNDOLC", 8)) << "locator";

    EXPECT_EQ("", Undo(image, ""));
    EXPECT_TRUE(image.IsOriginal());
    EXPECT_EQ(UndoState::kNone, UndoStateOf(image));
}

// The undo data, then a flush; the locator alone, a flush; the sectors
// FAT32 uses, a flush; the boot sector alone, a flush. Nothing FAT32 uses
// is written before the locator.
TEST_P(ConvertToNtfsTest, WritesFreeClustersFirstAndTheBootSectorLastWithFlushesBetween) {
    const std::vector<bool> fatUsed = FatUsedSectors(image_->original);
    const Outcome run = Convert(*image_);
    ASSERT_TRUE(run.converted) << run.message;
    std::vector<std::vector<WrittenRun>> steps(1);
    for (const WrittenRun& w : run.log) {
        if (w.count == 0)
            steps.emplace_back();
        else
            steps.back().push_back(w);
    }
    ASSERT_EQ(5u, steps.size());
    EXPECT_TRUE(steps[4].empty());
    for (const WrittenRun& w : steps[0])
        for (uint64_t s = w.sector; s < w.sector + w.count; ++s)
            ASSERT_FALSE(fatUsed[s]) << "sector " << s << " FAT32 uses, written before the locator";
    ASSERT_EQ(1u, steps[1].size());
    EXPECT_EQ(15u, steps[1][0].sector);
    EXPECT_EQ(1u, steps[1][0].count);
    for (const WrittenRun& w : steps[2])
        EXPECT_TRUE((w.sector > 0 && w.sector + w.count <= 16) || w.sector >= image_->original.size() / kSector - 8)
            << "sector " << w.sector;
    ASSERT_EQ(1u, steps[3].size());
    EXPECT_EQ(0u, steps[3][0].sector);
    EXPECT_EQ(1u, steps[3][0].count);
}

// A stop (kill), a failed write or flush, a power cut losing a random part
// of the writes since the last flush: the volume is the FAT32 volume it
// was, or undo puts it back bit for bit, and the run never reports success.
// Every write of the small volumes: one whose last clusters move, one that
// keeps them.
class ConvertToNtfsSweepTest : public ConvertToNtfsTest {};

TEST_P(ConvertToNtfsSweepTest, StoppedAnywhereIsTheFat32VolumeOrPutBackBitForBit) {
    MemoryImage& image = *image_;
    const std::vector<bool> fatUsed = FatUsedSectors(image.original);
    const Outcome clean = Convert(image);
    ASSERT_TRUE(clean.converted) << clean.message;
    struct Case {
        Fault fault;
        uint64_t last;
        uint32_t seeds;
    };
    const Case cases[] = {{Fault::kStopDead, clean.writes, 1}, {Fault::kFailOne, clean.writes, 1},
                          {Fault::kFailFlush, clean.flushes, 1}, {Fault::kPowerCut, clean.writes, 3}};
    for (const Case& c : cases)
        for (uint64_t at = 1; at <= c.last; ++at)
            for (uint32_t seed = 0; seed < c.seeds; ++seed) {
                image.Reset();
                const Outcome run = Convert(image, c.fault, at, seed);
                const std::string where = "fault " + std::to_string(int(c.fault)) + " at " + std::to_string(at);
                ASSERT_FALSE(run.converted) << where;
                if (run.message.find("partly converted") == std::string::npos && run.message != "power cut") {
                    EXPECT_NE(std::string::npos, run.message.find("still the FAT32 volume")) << run.message;
                    EXPECT_TRUE(FatSectorsOriginal(image, fatUsed)) << where;
                }
                const UndoState state = UndoStateOf(image);
                // What the wizard, which converts only to FAT32, must not offer back as NTFS.
                EXPECT_FALSE(PutsBackNtfs(image)) << where;
                if (state == UndoState::kNone) {
                    EXPECT_TRUE(FatSectorsOriginal(image, fatUsed)) << where << ": no undo data, FAT32 changed";
                    continue;
                }
                if (state == UndoState::kInterrupted) {
                    // Converting again before putting it back is refused unwritten.
                    const Outcome again = Convert(image);
                    EXPECT_FALSE(again.converted) << where;
                    EXPECT_NE(std::string::npos, again.message.find("stopped before it finished")) << again.message;
                    EXPECT_EQ(0u, again.writes) << where;
                }
                ASSERT_EQ("", Undo(image, "")) << where;
                ASSERT_TRUE(image.IsOriginal()) << where;
            }
}

// Undo puts back every sector but the boot sector and the locator, flushes,
// writes the FAT32 boot sector, flushes, and then the locator's old
// contents; stopped or failing at any write before that, it is finished by
// the next undo, and its message names the FAT32 volume. After it only the
// undo data's clusters, free in the FAT, may be left to zero again.
TEST_P(ConvertToNtfsSweepTest, UndoStoppedAnywhereIsFinishedByTheNextOne) {
    MemoryImage& image = *image_;
    const std::vector<bool> fatUsed = FatUsedSectors(image.original);
    ASSERT_TRUE(Convert(image).converted);
    const std::string converted(image.Bytes(), image.original.size());
    std::vector<WrittenRun> log;
    ASSERT_EQ("", Undo(image, "", Fault::kNone, 0, &log));
    ASSERT_TRUE(image.IsOriginal());
    // Writes are counted from 1, as the device counts them.
    std::vector<size_t> writeAt;  // log index of each write
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].count != 0)
            writeAt.push_back(i);
    size_t boot = 0, locator = 0;  // their numbers
    for (size_t n = 0; n < writeAt.size(); ++n) {
        if (log[writeAt[n]].sector == 0)
            boot = n + 1;
        if (log[writeAt[n]].sector == 15 && log[writeAt[n]].count == 1)
            locator = n + 1;
    }
    ASSERT_GT(boot, 0u);
    ASSERT_EQ(boot + 1, locator) << "the locator comes right after the boot sector";
    EXPECT_EQ(0u, log[writeAt[boot - 1] - 1].count) << "a flush before the boot sector";
    EXPECT_EQ(0u, log[writeAt[boot - 1] + 1].count) << "a flush after it";
    for (Fault fault : {Fault::kStopDead, Fault::kFailOne})
        for (uint64_t at = 1; at <= writeAt.size(); ++at) {
            image.Load(converted);
            const std::string message = Undo(image, "", fault, at);
            if (at > locator) {
                // Zeroing the undo data's clusters again: a failure there
                // is only logged.
                EXPECT_TRUE(FatSectorsOriginal(image, fatUsed)) << "after write " << at;
                continue;
            }
            ASSERT_NE("", message) << "undo went on past write " << at;
            if (fault == Fault::kFailOne)
                EXPECT_NE(std::string::npos, message.find("while the FAT32 volume")) << message;
            ASSERT_EQ("", Undo(image, "")) << "after write " << at;
            ASSERT_TRUE(image.IsOriginal()) << "after write " << at;
        }
}

// With --undo FILE every write is in the file whole: stopped at any write,
// `undo FILE TARGET` gives back every byte, free clusters' old data too.
TEST_P(ConvertToNtfsSweepTest, StoppedAnywhereWithAnUndoFileIsPutBackFromIt) {
    MemoryImage& image = *image_;
    ConversionOptions options;
    options.undoFile = (dir_.path() / "undo.bin").string();
    const Outcome clean = Convert(image, Fault::kNone, 0, 0, false, options);
    ASSERT_TRUE(clean.converted) << clean.message;
    EXPECT_EQ(UndoState::kNone, UndoStateOf(image)) << "no undo data in the volume besides the file";
    ASSERT_EQ("", Undo(image, options.undoFile));
    ASSERT_TRUE(image.IsOriginal());
    for (Fault fault : {Fault::kStopDead, Fault::kFailOne})
        for (uint64_t at = 1; at <= clean.writes; ++at) {
            image.Reset();
            ASSERT_FALSE(Convert(image, fault, at, 0, false, options).converted) << at;
            ASSERT_EQ("", Undo(image, options.undoFile)) << "after write " << at;
            ASSERT_TRUE(image.IsOriginal()) << "after write " << at;
        }
}

// Without a way back kept in the volume, FAT32's own structures are free
// space of the NTFS volume, as The Sleuth Kit reads its $Bitmap, while the
// files' clusters are in use.
TEST_P(ConvertToNtfsTest, WithoutUndoDataFat32sStructuresBecomeFreeSpace) {
    if (RunTool("command -v ntfsfix").exitCode != 0)
        GTEST_SKIP() << "ntfs-3g's ntfsfix is needed";
    MemoryImage& image = *image_;
    ConversionOptions options;
    options.noUndo = true;
    const Outcome run = Convert(image, Fault::kNone, 0, 0, false, options);
    ASSERT_TRUE(run.converted) << run.message;
    const fs::path converted = dir_.path() / "converted.img";
    WriteWholeFile(converted, std::string(image.Bytes(), image.original.size()));
    const Command bitmap = RunTool("icat -f ntfs " + Quote(converted.string()) + " 6");
    ASSERT_EQ(0, bitmap.exitCode);
    const Command fls = RunTool("fls -f ntfs -r -p " + Quote(converted.string()));
    EXPECT_EQ(std::string::npos, fls.output.find("vuzazeduvu-undo.bin"));
    const auto used = [&](uint64_t lcn) { return (uint8_t(bitmap.output[lcn / 8]) >> (lcn % 8)) & 1; };
    const std::string& fat = image.original;
    const uint32_t ntfsCluster = Le16(image.Bytes(), 11) * uint8_t(image.Bytes()[13]);
    const uint64_t fatStart = Le16(fat, 14) * Le16(fat, 11), fatEnd = fatStart + 2ull * Le32(fat, 36) * Le16(fat, 11);
    uint64_t free = 0;
    for (uint64_t lcn = (fatStart + ntfsCluster - 1) / ntfsCluster; lcn < fatEnd / ntfsCluster; ++lcn)
        free += !used(lcn);
    EXPECT_EQ(fatEnd / ntfsCluster - (fatStart + ntfsCluster - 1) / ntfsCluster, free) << "the FAT copies' clusters";
    // The root folder's first cluster is FAT32's too; a file's is in use.
    const uint64_t dataStart = fatEnd / ntfsCluster;
    EXPECT_FALSE(used(dataStart + (Le32(fat, 44) - 2) * (uint8_t(fat[13]) * Le16(fat, 11) / ntfsCluster)));
    EXPECT_EQ(0, RunTool("ntfsfix -n " + Quote(converted.string())).exitCode);
}

INSTANTIATE_TEST_SUITE_P(Volumes, ConvertToNtfsTest, ::testing::Values("mixed", "lastsector", "sectors4k", "misaligned"));
INSTANTIATE_TEST_SUITE_P(Volumes, ConvertToNtfsSweepTest, ::testing::Values("mixed", "lastsector"));

// Damage and states a conversion must not start on, and a volume too full:
// refused by the dry run and by the conversion with a sentence that says
// why, with not one write.
TEST(ConvertToNtfsRefusalTest, RefusesBeforeTheFirstWrite) {
    if (!HaveFatTools())
        GTEST_SKIP() << "xz, dosfstools, mtools and The Sleuth Kit are needed";
    TempDir dir;
    const std::string mixed = ReadWholeFile(UnpackFatVolume("mixed", dir.path()));
    const uint64_t fat = Le16(mixed, 14) * kSector, fatBytes = Le32(mixed, 36) * kSector;
    const auto entry = [&](std::string& image, uint64_t cluster, uint32_t value) {
        for (uint64_t copy = 0; copy < 2; ++copy)
            std::memcpy(&image[fat + copy * fatBytes + cluster * 4], &value, 4);
    };
    struct Case {
        const char* what;
        std::function<std::string()> make;
        const char* says;
    };
    const Case cases[] = {
        {"dirty", [&] { std::string v = mixed; entry(v, 1, Le32(v, fat + 4) & ~0x08000000u); return v; },
         "marked dirty"},
        {"cross-linked", [&] {
             // README.TXT's first cluster set to NOTES.MD's.
             std::string v = mixed;
             const size_t readme = v.find("README  TXT"), notes = v.find("NOTES   MD ");
             std::memcpy(&v[readme + 26], &v[notes + 26], 2);
             std::memcpy(&v[readme + 20], &v[notes + 20], 2);
             return v;
         }, "cross-linked"},
        {"full", [&] {
             // Every free cluster marked used (lost clusters): no room for the metadata.
             std::string v = mixed;
             for (uint64_t c = 2; c < fatBytes / 4; ++c)
                 if (Le32(v, fat + c * 4) == 0)
                     entry(v, c, 0x0FFFFFFF);
             return v;
         }, "too little free space for the NTFS metadata"},
        {"8 reserved sectors", [&] {
             const fs::path small = dir.path() / "r8.img";
             EXPECT_EQ(0, RunTool("mkfs.fat -F 32 -R 8 -s 1 -C " + Quote(small.string()) + " 40960").exitCode);
             return ReadWholeFile(small);
         }, "--undo FILE"},
    };
    for (const Case& c : cases) {
        MemoryImage image(c.make());
        for (bool dryRun : {true, false}) {
            const Outcome run = Convert(image, Fault::kNone, 0, 0, dryRun);
            EXPECT_FALSE(run.converted) << c.what;
            EXPECT_NE(std::string::npos, run.message.find(c.says)) << c.what << ": " << run.message;
            EXPECT_EQ(0u, run.writes) << c.what;
            EXPECT_TRUE(image.IsOriginal()) << c.what;
        }
    }
}

// The data moved off the last sector is read before the first write: a read
// error there refuses the volume untouched, naming the file.
TEST(ConvertToNtfsRefusalTest, AnUnreadableClusterToMoveRefusesNamingItsFile) {
    if (!HaveFatTools())
        GTEST_SKIP() << "xz, dosfstools, mtools and The Sleuth Kit are needed";
    TempDir dir;
    MemoryImage image(ReadWholeFile(UnpackFatVolume("lastsector", dir.path())));
    VolumeHandle handle = Open(image);
    FaultDevice device(handle, Fault::kNone, 0);
    device.unreadable.push_back(image.original.size() / kSector - 1);
    ConversionOptions options;
    options.device = &device;
    try {
        ConvertFat32ToNtfs(nullptr, handle, options);
        ADD_FAILURE() << "converted";
    } catch (const SimpleException& e) {
        EXPECT_NE(std::string::npos, WideToAnsi(e.message).find("/At the end.bin could not be read"))
            << WideToAnsi(e.message);
    }
    ReleaseVolume(handle);
    EXPECT_EQ(0u, device.writes);
    EXPECT_TRUE(image.IsOriginal());
}

// A FAT32 volume made from NTFS that still keeps the way back is refused
// while its undo file is there; once the file is deleted, its locator is a
// leftover the conversion writes over, and undo gives back every sector the
// FAT32 volume uses.
TEST(ConvertToNtfsRefusalTest, KeepsTheWayBackToNtfsUntilItsUndoFileIsDeleted) {
    if (!HaveFatTools())
        GTEST_SKIP() << "xz, dosfstools, mtools and The Sleuth Kit are needed";
    TempDir dir;
    const fs::path demo = dir.path() / "demo.img";
    ASSERT_EQ(0, RunTool("xz -dc " + Quote(std::string(VZ_SOURCE_DIR) + "/tests/e2e/volumes/demo/volume.img.xz") +
                         " > " + Quote(demo.string())).exitCode);
    MemoryImage image(ReadWholeFile(demo));
    {
        VolumeHandle handle = Open(image);
        ConversionOptions options;
        EXPECT_NO_THROW(ConvertNtfsToFat32(nullptr, handle, options));
        ReleaseVolume(handle);
    }
    const std::string fat32(image.Bytes(), image.original.size());
    const Outcome refused = Convert(image);
    EXPECT_FALSE(refused.converted);
    EXPECT_NE(std::string::npos, refused.message.find("holds the undo data of the conversion that made it"))
        << refused.message;
    EXPECT_EQ(0u, refused.writes);

    const std::string mtools = "mtools_skip_check=1 ";
    const std::string on = " -i " + Quote(image.Path()) + " ::/vuzazeduvu-undo.bin";
    ASSERT_EQ(0, RunTool(mtools + "mattrib -r -s -h" + on + " && " + mtools + "mdel" + on).exitCode);
    const std::string deleted(image.Bytes(), image.original.size());
    const std::vector<bool> fatUsed = FatUsedSectors(deleted);
    const Outcome run = Convert(image);
    ASSERT_TRUE(run.converted) << run.message;
    EXPECT_EQ("", Undo(image, ""));
    for (uint64_t s = 0; s < fatUsed.size(); ++s)
        if (fatUsed[s])
            ASSERT_EQ(0, std::memcmp(image.Bytes() + s * kSector, deleted.data() + s * kSector, kSector)) << s;
    EXPECT_NE(fat32, deleted) << "the undo file was deleted";
}

}  // namespace
