// The undo reader's saved inputs (undo-seeds/, undo-regressions/) through
// the same entry function as under libFuzzer: a fault aborts the test
// program. The seeds, volumes converted in memory, must also be found and
// put back: the start-up offers a stopped one, and both undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzEntry.h"
#include "tests/fuzz/SavedInputs.h"
#include "tests/fuzz/UndoFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SavedUndoInputs() { return SavedInputsIn({"undo-seeds", "undo-regressions"}); }

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class SavedUndoInput : public testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { QuietFuzzLog(); }
};

TEST_P(SavedUndoInput, RunsWithoutFault) {
    const std::string bytes = ReadWholeFile(GetParam());
    ASSERT_FALSE(bytes.empty()) << GetParam();
    const UndoFuzzOutcome outcome = RunUndoFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (fs::path(GetParam()).parent_path().filename() != "undo-seeds")
        return;  // a finding: not crashing is the test
    const bool stopped = EndsWith(GetParam(), "-stopped");
    ASSERT_TRUE(stopped || EndsWith(GetParam(), "-converted")) << GetParam();
    EXPECT_EQ(stopped ? UndoState::kInterrupted : UndoState::kConverted, outcome.state);
    EXPECT_TRUE(outcome.begins);
    EXPECT_EQ("", outcome.refusal);
}

TEST(SavedUndoInputs, SeedsOfEveryKindAreThere) {
    int converted = 0, stopped = 0;
    for (const std::string& path : SavedUndoInputs()) {
        converted += EndsWith(path, "-converted");
        stopped += EndsWith(path, "-stopped");
    }
    EXPECT_GE(converted, 4);
    EXPECT_EQ(converted, stopped);
}

INSTANTIATE_TEST_SUITE_P(UndoFuzz, SavedUndoInput, testing::ValuesIn(SavedUndoInputs()), SavedInputName);

}  // namespace
