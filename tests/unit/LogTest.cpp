#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

std::string Repeat(char c, size_t count) { return std::string(count, c); }

TEST(LogTest, DefaultSinkWritesLevelsTwoToFourWithLineEnds) {
    TempDir dir;
    ASSERT_EQ(0, RunChild(HelperPath("log_probe"), {"default"}, dir.path()));
    // Level 0 and level 5 lines stay out; every line ends in CR LF, even an
    // empty one and one whose format already ended in a line feed; text beyond
    // the 2048-character buffer is cut before the line end.
    std::string expected = "info 42\r\n"
                           "wide text -5\r\n"
                           "narrow wide 1234567890123\r\n"
                           "\r\n"
                           "ends in a line feed\n\r\n" +
                           Repeat('x', 2045) + "\r\n" + Repeat('y', 2045) + "\r\n";
    EXPECT_EQ(expected, ReadWholeFile(dir.path() / "DefaultLog.log"));
}

TEST(LogTest, FirstCallTruncatesDefaultLogEvenAtTraceLevel) {
    TempDir dir;
    WriteWholeFile(dir.path() / "DefaultLog.log", "left from an earlier run\r\n");
    ASSERT_EQ(0, RunChild(HelperPath("log_probe"), {"trace-only"}, dir.path()));
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "DefaultLog.log"));
    EXPECT_EQ("", ReadWholeFile(dir.path() / "DefaultLog.log"));
}

}  // namespace
