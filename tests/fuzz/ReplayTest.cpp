// Every input the fuzz target ever found (regressions/) and every seed goes
// through the same entry function as under libFuzzer; a fault, or a failed
// check of a finished conversion, aborts the test program. The hand-made regressions (make-regressions.py) must also
// end the way their damage calls for. The memory device's own fault checks
// are tested first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzEntry.h"
#include "tests/fuzz/MemoryVolume.h"
#include "tests/fuzz/SavedInputs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Expected {
    const char* tree;    // the tree command's refusal, "" when it lists the volume
    const char* dryRun;  // the dry run's, "" when the volume converts
};

const char kReadmeDamaged[] = "The file record of 'README.TXT' is damaged.";
const char kNoRoot[] = "Cannot read root directory of volume.";

const std::map<std::string, Expected> kExpected = {
    {"type-0x11-in-standard-information-slot", {kReadmeDamaged, kReadmeDamaged}},
    {"type-0x35-in-file-name-slot",
     {"The file record of 'notes.txt' is damaged.", "The file record of 'notes.txt' is damaged."}},
    {"type-0x91-in-index-root-slot",
     {"The file record of 'Photos' is damaged.", "The file record of 'Photos' is damaged."}},
    {"non-resident-file-name-merged",
     {"The file record of 'Read me first, please.txt' is damaged.",
      "The file record of 'Read me first, please.txt' is damaged."}},
    // The entries name no attribute slot: nothing is taken from them.
    {"attribute-lists-naming-each-other", {"", ""}},
    // Only the planning maps data runs onto the volume.
    {"run-lcn-near-2-63", {"", kReadmeDamaged}},
    {"index-allocation-of-2-44-blocks",
     {"The index of the directory 'Reports' is damaged.", "The index of the directory 'Reports' is damaged."}},
    // Only the free space shown before the question reads $Bitmap.
    {"bitmap-and-sector-count-beyond-device", {"", ""}},
    {"directory-reached-7-to-the-10-times",
     {"The directory 'Photos' is listed in more than one folder.",
      "The directory 'Photos' is listed in more than one folder."}},
    {"file-records-of-2-bytes", {kNoRoot, kNoRoot}},
    {"index-blocks-of-2-bytes", {kNoRoot, kNoRoot}},
    // Sound: data in the future system area is moved.
    {"data-in-the-future-system-area", {"", ""}},
};

// Seeds whose volumes convert: each must reach the checks of a finished
// conversion (FAT32 structure, write order, undo round trip), with file data
// that is plain, fragmented, compressed (LZNT1) and sparse.
const char* const kConvertingSeeds[] = {
    "e2e-demo", "e2e-fragments", "e2e-compressed", "e2e-sparse", "e2e-sparse-compressed-512",
    "e2e-sparse-compressed-small",
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class SavedInput : public testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { QuietFuzzLog(); }
};

TEST_P(SavedInput, RunsWithoutFault) {
    const std::string bytes = ReadWholeFile(GetParam());
    ASSERT_FALSE(bytes.empty()) << GetParam();
    const FuzzOutcome outcome = RunFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const std::string name = fs::path(GetParam()).filename().string();
    if (fs::path(GetParam()).parent_path().filename() == "seeds" &&
        std::find(std::begin(kConvertingSeeds), std::end(kConvertingSeeds), name) != std::end(kConvertingSeeds)) {
        EXPECT_TRUE(outcome.checked) << outcome.dryRun << outcome.conversion;
    }
    const auto expected = kExpected.find(name);
    if (expected == kExpected.end())
        return;  // a seed or a fuzz finding: not crashing (nor failing a check) is the test
    EXPECT_EQ(expected->second.tree, FirstLine(outcome.tree));
    EXPECT_EQ(expected->second.dryRun, FirstLine(outcome.dryRun));
    EXPECT_EQ("", outcome.conversion);
}

TEST(SavedInputs, EveryHandMadeRegressionIsThere) {
    for (const auto& expected : kExpected)
        EXPECT_TRUE(fs::exists(fs::path(VZ_FUZZ_DIR) / "regressions" / expected.first)) << expected.first;
}

TEST(SavedInputs, TheBoundedBitmapStillGivesTheDetails) {
    QuietFuzzLog();
    const std::string bytes =
        ReadWholeFile(fs::path(VZ_FUZZ_DIR) / "regressions" / "bitmap-and-sector-count-beyond-device");
    EXPECT_TRUE(RunFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).detailsRead);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SavedInput, testing::ValuesIn(SavedInputsIn({"regressions", "seeds"})),
                         SavedInputName);

TEST(MemoryVolumeDeathTest, AbortsOnWritesThatMustNotHappen) {
    const uint8_t sector[512] = {};
    EXPECT_DEATH(
        {
            MemoryVolume volume(8);
            volume.WriteSectors(sector, 0, 1);
        },
        "where nothing may be written");
    EXPECT_DEATH(
        {
            MemoryVolume volume(8);
            volume.writesAllowed = true;
            volume.WriteSectors(sector, 7, 2);
        },
        "outside the 8-sector volume");
}

TEST(MemoryVolume, ReadsAndWritesInsideTheImage) {
    MemoryVolume volume(8);
    uint8_t sector[512];
    std::fill(sector, sector + 512, 0xA5);
    volume.writesAllowed = true;
    ASSERT_TRUE(volume.WriteSectors(sector, 7, 1));
    EXPECT_TRUE(volume.written);
    uint8_t back[1024] = {};
    EXPECT_FALSE(volume.ReadSectors(back, 7, 2));  // one sector past the end
    ASSERT_TRUE(volume.ReadSectors(back, 7, 1));
    EXPECT_EQ(0xA5, back[511]);
}

}  // namespace
