// Arguments of `vuzazeduvu convert`.
#include <gtest/gtest.h>

#include "cli/ConvertOptions.h"

namespace {

TEST(ConvertOptionsTest, AcceptedCommandLines) {
    const struct {
        const char* why;
        std::vector<std::string> args;
        bool yes, dryRun;
        const char* logFile;
        const char* target;
    } kCases[] = {
        {"target alone asks, converts, logs to DefaultLog.log", {"/dev/sdb1"}, false, false, "DefaultLog.log", "/dev/sdb1"},
        {"options before the target", {"--yes", "--log", "x.log", "a.img"}, true, false, "x.log", "a.img"},
        {"options after the target", {"a.img", "--dry-run"}, false, true, "DefaultLog.log", "a.img"},
        {"short yes and --log=FILE", {"-y", "--log=/tmp/l", "a.img"}, true, false, "/tmp/l", "a.img"},
        {"a target that starts with a dash after --", {"--yes", "--", "-odd.img"}, true, false, "DefaultLog.log", "-odd.img"},
        {"a lone dash is a target, not an option", {"-"}, false, false, "DefaultLog.log", "-"},
        {"the log file may look like an option", {"--log", "--yes", "a.img"}, false, false, "--yes", "a.img"},
    };
    for (const auto& c : kCases) {
        ConvertOptions options;
        std::string error;
        ASSERT_TRUE(ParseConvertOptions(c.args, &options, &error)) << c.why << ": " << error;
        EXPECT_EQ(c.yes, options.yes) << c.why;
        EXPECT_EQ(c.dryRun, options.dryRun) << c.why;
        EXPECT_EQ(c.logFile, options.logFile) << c.why;
        EXPECT_EQ(c.target, options.target) << c.why;
    }
}

TEST(ConvertOptionsTest, RefusedCommandLinesSayWhy) {
    const struct {
        const char* why;
        std::vector<std::string> args;
        const char* errorPart;
    } kCases[] = {
        {"no target", {}, "needs a TARGET"},
        {"options but no target", {"--yes", "--dry-run"}, "needs a TARGET"},
        {"two targets", {"a.img", "b.img"}, "one TARGET"},
        {"unknown option", {"--force", "a.img"}, "unknown option '--force'"},
        {"--log without its file", {"a.img", "--log"}, "--log needs a FILE"},
        {"--log with an empty file", {"--log", "", "a.img"}, "--log needs a FILE"},
        {"empty target", {""}, "TARGET is empty"},
    };
    for (const auto& c : kCases) {
        ConvertOptions options;
        std::string error;
        EXPECT_FALSE(ParseConvertOptions(c.args, &options, &error)) << c.why;
        EXPECT_NE(std::string::npos, error.find(c.errorPart)) << c.why << ": " << error;
    }
}

}  // namespace

namespace {

TEST(ConvertOptionsTest, UndoFileOption) {
    const struct {
        const char* why;
        std::vector<std::string> args;
        bool accepted;
        const char* undoFileOrError;
    } kCases[] = {
        {"no undo file by default", {"a.img"}, true, ""},
        {"--undo FILE", {"--undo", "a.undo", "a.img"}, true, "a.undo"},
        {"--undo=FILE after the target", {"a.img", "--undo=/tmp/u"}, true, "/tmp/u"},
        {"--undo without its file", {"a.img", "--undo"}, false, "--undo needs a FILE"},
        {"--undo with an empty file", {"--undo", "", "a.img"}, false, "--undo needs a FILE"},
    };
    for (const auto& c : kCases) {
        ConvertOptions options;
        std::string error;
        ASSERT_EQ(c.accepted, ParseConvertOptions(c.args, &options, &error)) << c.why << ": " << error;
        if (c.accepted)
            EXPECT_EQ(c.undoFileOrError, options.undoFile) << c.why;
        else
            EXPECT_NE(std::string::npos, error.find(c.undoFileOrError)) << c.why << ": " << error;
    }
}

}  // namespace
