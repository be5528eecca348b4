// Damaged and dirty copies of a clean fixture, made by byte patches at test
// time: each is refused with a sentence naming what is wrong, and fsck.fat
// -n, reading the same bytes, sees damage too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "engine/fat32/FatVolumeReader.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "tests/fat32/CaseName.h"
#include "tests/fat32/FatImages.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

uint32_t Le(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

void PutLe(std::string& bytes, size_t at, int width, uint32_t value) {
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The image with the few facts of its BPB a patch needs, read here from
// the bytes rather than through the reader under test.
struct Image {
    std::string bytes;
    uint32_t sectorBytes, clusterBytes, reservedBytes, fatBytes, fatCount;
    uint64_t dataStart;

    explicit Image(std::string data) : bytes(std::move(data)) {
        sectorBytes = Le(bytes, 11, 2);
        clusterBytes = sectorBytes * static_cast<uint8_t>(bytes[13]);
        reservedBytes = Le(bytes, 14, 2) * sectorBytes;
        fatCount = static_cast<uint8_t>(bytes[16]);
        fatBytes = Le(bytes, 36, 4) * sectorBytes;
        dataStart = reservedBytes + uint64_t{fatCount} * fatBytes;
    }
    // The short entry whose 11 name bytes are name11, in the data area.
    size_t Entry(const char* name11) const {
        size_t found = std::string::npos;
        for (size_t at = dataStart; at + 32 <= bytes.size(); at += 32)
            if (bytes.compare(at, 11, name11) == 0 && bytes[at + 11] != 0x0F) {
                EXPECT_EQ(found, std::string::npos) << name11 << " found twice";
                found = at;
            }
        EXPECT_NE(found, std::string::npos) << name11;
        return found;
    }
    uint32_t FirstCluster(const char* name11) const {
        const size_t at = Entry(name11);
        return Le(bytes, at + 20, 2) << 16 | Le(bytes, at + 26, 2);
    }
    void SetFirstCluster(const char* name11, uint32_t cluster) {
        const size_t at = Entry(name11);
        PutLe(bytes, at + 20, 2, cluster >> 16);
        PutLe(bytes, at + 26, 2, cluster & 0xFFFF);
    }
    void SetSize(const char* name11, uint32_t size) { PutLe(bytes, Entry(name11) + 28, 4, size); }
    uint32_t Fat(uint32_t cluster) const { return Le(bytes, reservedBytes + cluster * 4, 4); }
    // Both copies unless only is given (0 or 1).
    void SetFat(uint32_t cluster, uint32_t value, int only = -1) {
        for (uint32_t copy = 0; copy < fatCount; ++copy)
            if (only < 0 || static_cast<uint32_t>(only) == copy)
                PutLe(bytes, reservedBytes + copy * fatBytes + cluster * 4, 4, value);
    }
    uint64_t ClusterOffset(uint32_t cluster) const { return dataStart + uint64_t{cluster - 2} * clusterBytes; }
};

struct DamageCase {
    const char* why;
    std::function<void(Image&)> patch;
    const char* refusal;    // text the reader's sentence must hold
    bool stateOnly;         // read whole, refused by FatStateRefusal
};

const DamageCase kCases[] = {
    {"two files share a cluster",
     [](Image& i) { i.SetFirstCluster("NOTES   MD ", i.FirstCluster("README  TXT")); },
     "both use cluster", false},
    {"a file shares a folder's cluster",
     [](Image& i) { i.SetFirstCluster("NOTES   TXT", i.FirstCluster("TIMES      ")); },
     "The folder 'Times' and the file 'notes.txt' both use cluster", false},
    {"a chain runs in a loop",
     [](Image& i) {
         const uint32_t first = i.FirstCluster("SPLIT   BIN");
         const uint32_t second = i.Fat(first);
         i.SetFat(i.Fat(second), first);
     },
     "of the file 'Fragments/SPLIT.BIN' runs in a loop", false},
    {"a chain shorter than its file",
     [](Image& i) { i.SetSize("README  TXT", 5000); }, "shorter than its size", false},
    {"a chain much longer than its file",
     [](Image& i) { i.SetSize("LEAFFI~1BIN", 100); }, "'Documents/Projects 2020/deep/leaf file.bin' is 100 bytes, but its chain goes on", false},
    {"an empty file that names a cluster",
     [](Image& i) { i.SetFirstCluster("EMPTY   DAT", i.FirstCluster("README  TXT") + 5000); }, "is empty but names cluster", false},
    {"a cluster number past the volume's",
     [](Image& i) { i.SetFat(i.FirstCluster("SPLIT   BIN"), 0x0FFFFFF0); }, "outside the volume's clusters", false},
    {"a chain through a cluster marked free",
     [](Image& i) { i.SetFat(i.Fat(i.FirstCluster("SPLIT   BIN")), 0); }, "which the FAT marks free", false},
    {"a chain through a cluster marked bad",
     [](Image& i) { i.SetFat(i.FirstCluster("SPLIT   BIN"), 0x0FFFFFF7); }, "which the FAT marks bad", false},
    {"a folder leads back to its ancestor",
     [](Image& i) { i.SetFirstCluster("DEEP       ", i.FirstCluster("DOCUME~1   ")); }, "a directory cycle", false},
    {"a long name whose checksum does not match",
     [](Image& i) {
         const size_t shortEntry = i.Entry("MAKEFILE   ");
         i.bytes[shortEntry - 32 + 13] ^= 0x55;
     },
     "The root folder is damaged: the long name before entry", false},
    {"two names that differ only in case",
     [](Image& i) { i.bytes.replace(i.Entry("NOTES   MD "), 11, "NOTES   TXT"); }, "do not tell apart: 'notes.txt' and 'NOTES.txt'",
     false},
    {"a folder whose dot entry names another cluster",
     [](Image& i) {
         const uint64_t at = i.ClusterOffset(i.FirstCluster("TIMES      "));
         PutLe(i.bytes, at + 26, 2, 3);
     },
     "The folder 'Times' is damaged: its \".\" entry", false},
    {"a folder's cluster holds no dot entries",
     [](Image& i) { std::memset(&i.bytes[i.ClusterOffset(i.FirstCluster("TIMES      "))], 0x20, 64); },
     "The folder 'Times' is damaged: entry 0 stands where", false},
    {"the root cluster outside the volume",
     [](Image& i) { PutLe(i.bytes, 44, 4, 0x0FFFFFF0); }, "as the root folder's", false},
    {"sectors of 300 bytes", [](Image& i) { PutLe(i.bytes, 11, 2, 300); }, "sectors of 300 bytes", false},
    {"a volume larger than its image",
     [](Image& i) { PutLe(i.bytes, 32, 4, Le(i.bytes, 32, 4) * 2); }, "but the device holds only", false},
    {"no boot signature", [](Image& i) { i.bytes[510] = 0; }, "no FAT32 boot sector", false},
    {"the clean-shutdown bit cleared", [](Image& i) { i.SetFat(1, i.Fat(1) & ~0x08000000u); }, "marked dirty", true},
    {"the boot sector's dirty flag", [](Image& i) { i.bytes[0x41] |= 1; }, "marked dirty", true},
    {"the FAT copies differ",
     [](Image& i) { i.SetFat(i.FirstCluster("README  TXT") + 9000, 0x0FFFFFFF, 1); },
     "The two copies of the FAT differ (1 entries", true},
};

class FatReaderDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(FatReaderDamageTest, IsRefusedByName) {
    if (!HaveFatTools())
        GTEST_SKIP() << "dosfstools, mtools, sleuthkit or xz missing";
    const DamageCase& damage = GetParam();
    TempDir dir;
    const fs::path image = UnpackFatVolume("mixed", dir.path());
    Image patched(ReadWholeFile(image));
    damage.patch(patched);
    WriteWholeFile(image, patched.bytes);

    std::string whyNot;
    const VolumeHandle handle = OpenVolumePath(image.string(), false, &whyNot);
    ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
    std::wstring refusal;
    {
        CVolumeDevice device(handle, 0);
        try {
            const std::unique_ptr<FatVolume> volume = ReadFatVolume(&device);
            refusal = FatStateRefusal(*volume);
            EXPECT_TRUE(damage.stateOnly) << "read whole";
        } catch (const SimpleException& error) {
            refusal = error.message;
            EXPECT_FALSE(damage.stateOnly) << "refused while reading";
        }
    }
    ReleaseVolume(handle);
    const std::string text = Utf16ToUtf8(refusal.data(), refusal.size());
    EXPECT_NE(text.find(damage.refusal), std::string::npos) << text;
    // An oracle of its own: the patch is damage to fsck.fat too, which
    // says so in more than its banner and its summary line (it exits 0
    // for some, such as a long name's checksum).
    const Command fsck = RunTool("fsck.fat -n " + Quote(image.string()));
    const size_t lines = static_cast<size_t>(std::count(fsck.output.begin(), fsck.output.end(), '\n'));
    EXPECT_TRUE(fsck.exitCode != 0 || lines > 2) << fsck.output;
}

// With mirroring off (extended flags bit 7) drivers keep only the active
// copy: the other may differ, and the active one is the FAT that counts.
TEST(FatReaderMirroring, ReadsTheActiveCopyOnly) {
    if (!HaveFatTools())
        GTEST_SKIP() << "dosfstools, mtools, sleuthkit or xz missing";
    TempDir dir;
    const fs::path image = UnpackFatVolume("mixed", dir.path());
    Image patched(ReadWholeFile(image));
    const uint32_t readme = patched.FirstCluster("README  TXT");
    patched.SetFat(readme, 0, 0);  // copy 0 no longer holds README.TXT's chain
    PutLe(patched.bytes, 0x28, 2, 0x81);  // mirroring off, copy 1 active
    WriteWholeFile(image, patched.bytes);
    std::string whyNot;
    const VolumeHandle handle = OpenVolumePath(image.string(), false, &whyNot);
    ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
    {
        CVolumeDevice device(handle, 0);
        try {
            const std::unique_ptr<FatVolume> volume = ReadFatVolume(&device);
            EXPECT_FALSE(volume->fatCopies.differ);
            EXPECT_EQ(L"", FatStateRefusal(*volume));
            EXPECT_TRUE(volume->inUse.Test(readme));
        } catch (const SimpleException& error) {
            ADD_FAILURE() << Utf16ToUtf8(error.message.data(), error.message.size());
        }
        // Copy 0 active instead: its free entry is inside README.TXT's chain.
        PutLe(patched.bytes, 0x28, 2, 0x80);
        WriteWholeFile(image, patched.bytes);
        try {
            ReadFatVolume(&device);
            ADD_FAILURE() << "read whole";
        } catch (const SimpleException& error) {
            EXPECT_NE(error.message.find(L"'README.TXT' holds cluster"), std::wstring::npos);
        }
    }
    ReleaseVolume(handle);
}

INSTANTIATE_TEST_SUITE_P(Patched, FatReaderDamageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return CaseName(info.param.why); });

}  // namespace
