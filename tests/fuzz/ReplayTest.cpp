// Every input the fuzz target ever found (regressions/) and every seed goes
// through the same entry function as under libFuzzer; a fault aborts the
// test program. The memory device's own fault checks are tested first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzEntry.h"
#include "tests/fuzz/MemoryVolume.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SavedInputs() {
    std::vector<std::string> paths;
    for (const char* folder : {"regressions", "seeds"}) {
        const fs::path dir = fs::path(VZ_FUZZ_DIR) / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

class SavedInput : public testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { QuietFuzzLog(); }
};

TEST_P(SavedInput, RunsWithoutFault) {
    const std::string bytes = ReadWholeFile(GetParam());
    ASSERT_FALSE(bytes.empty()) << GetParam();
    RunFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
    const fs::path path(info.param);
    std::string name = path.parent_path().filename().string() + "_" + path.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SavedInput, testing::ValuesIn(SavedInputs()), TestName);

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
