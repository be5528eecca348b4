// Every saved input of the FAT32 reader's fuzz target (fat-seeds/, cut from
// the volumes under tests/fat32/volumes, and fat-regressions/) goes through
// the same entry as under libFuzzer; a fault aborts the test program. The
// seeds of clean volumes must be read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/fuzz/FatFuzzEntry.h"
#include "tests/fuzz/FuzzEntry.h"
#include "tests/fuzz/SavedInputs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class FatSavedInput : public testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { QuietFuzzLog(); }
};

TEST_P(FatSavedInput, RunsWithoutFault) {
    const std::string bytes = ReadWholeFile(GetParam());
    ASSERT_FALSE(bytes.empty()) << GetParam();
    const std::string refusal = RunFatFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (fs::path(GetParam()).parent_path().filename() == "fat-seeds") {
        EXPECT_EQ("", refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(FatFuzz, FatSavedInput, testing::ValuesIn(SavedInputsIn({"fat-regressions", "fat-seeds"})),
                         SavedInputName);

}  // namespace
