// The command line: arguments of `vuzazeduvu convert`, and whole command
// lines with options anywhere.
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
        {"target alone asks, converts, logs to the default place", {"/dev/sdb1"}, false, false, "", "/dev/sdb1"},
        {"options before the target", {"--yes", "--log", "x.log", "a.img"}, true, false, "x.log", "a.img"},
        {"options after the target", {"a.img", "--dry-run"}, false, true, "", "a.img"},
        {"short yes and --log=FILE", {"-y", "--log=/tmp/l", "a.img"}, true, false, "/tmp/l", "a.img"},
        {"a target that starts with a dash after --", {"--yes", "--", "-odd.img"}, true, false, "", "-odd.img"},
        {"a lone dash is a target, not an option", {"-"}, false, false, "", "-"},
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
        {"no target", {}, "takes TARGET, and none was given"},
        {"options but no target", {"--yes", "--dry-run"}, "takes TARGET, and none was given"},
        {"two targets", {"a.img", "b.img"}, "takes TARGET, not 2 operands"},
        {"unknown option", {"--force", "a.img"}, "Unknown option '--force'."},
        {"--log without its file", {"a.img", "--log"}, "--log needs a FILE"},
        {"--log with an empty file", {"--log", "", "a.img"}, "--log needs a FILE"},
        {"--log= with an empty file", {"--log=", "a.img"}, "--log needs a FILE"},
        {"empty target", {""}, "TARGET is empty"},
    };
    for (const auto& c : kCases) {
        ConvertOptions options;
        std::string error;
        EXPECT_FALSE(ParseConvertOptions(c.args, &options, &error)) << c.why;
        EXPECT_NE(std::string::npos, error.find(c.errorPart)) << c.why << ": " << error;
    }
}

TEST(CommandLineTest, OptionsStandAnywhere) {
    const struct {
        const char* why;
        std::vector<std::string> args;
        const char* command;
        bool debug, yes, help;
        const char* target;
    } kCases[] = {
        {"--debug before the command", {"--debug", "tree", "a.img"}, "tree", true, false, false, "a.img"},
        {"--debug after the target", {"tree", "a.img", "--debug"}, "tree", true, false, false, "a.img"},
        {"a command's option before the command", {"--yes", "convert", "a.img"}, "convert", false, true, false, "a.img"},
        {"help of one command, no target needed", {"tree", "--help"}, "tree", false, false, true, ""},
        {"-h before a command", {"-h", "convert"}, "convert", false, false, true, ""},
        {"help alone", {"--help"}, "", false, false, true, ""},
        {"a target named like a command", {"convert", "--", "tree"}, "convert", false, false, false, "tree"},
    };
    for (const auto& c : kCases) {
        ConvertOptions options;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(c.args, &options, &error)) << c.why << ": " << error;
        EXPECT_EQ(c.command, options.command) << c.why;
        EXPECT_EQ(c.debug, options.debug) << c.why;
        EXPECT_EQ(c.yes, options.yes) << c.why;
        EXPECT_EQ(c.help, options.help) << c.why;
        EXPECT_EQ(c.target, options.target) << c.why;
    }
}

TEST(CommandLineTest, RefusalsNameTheWrongWord) {
    const struct {
        const char* why;
        std::vector<std::string> args;
        const char* error;
    } kCases[] = {
        {"unknown command", {"convrt", "a.img"}, "Unknown command 'convrt'."},
        {"unknown option before a command", {"--fast", "convert", "a.img"}, "Unknown option '--fast'."},
        {"nothing at all", {}, "No command given."},
        {"only a global option", {"--debug"}, "No command given."},
        {"an option of another command", {"tree", "--yes", "a.img"}, "The command tree takes no --yes."},
        {"a command's option without a command", {"--dry-run"}, "--dry-run belongs to the command convert."},
        {"tree with two targets", {"tree", "a.img", "b.img"}, "The command tree takes TARGET, not 2 operands."},
    };
    for (const auto& c : kCases) {
        ConvertOptions options;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, &options, &error)) << c.why;
        EXPECT_EQ(c.error, error) << c.why;
    }
}

TEST(CommandLineTest, HelpOfACommandShowsItsOptionsOnly) {
    const std::string tree = UsageText("tree");
    EXPECT_EQ(0u, tree.find("Usage: vuzazeduvu tree [OPTION]... TARGET\n")) << tree;
    EXPECT_EQ(std::string::npos, tree.find("--dry-run")) << tree;
    EXPECT_NE(std::string::npos, tree.find("--debug")) << tree;
    const std::string convert = UsageText("convert");
    EXPECT_NE(std::string::npos, convert.find("  -y, --yes ")) << convert;
    EXPECT_NE(std::string::npos, convert.find("      --log FILE ")) << convert;
    EXPECT_EQ(std::string::npos, convert.find("tree")) << convert;
    const std::string all = UsageText("");
    EXPECT_NE(std::string::npos, all.find("   or: vuzazeduvu tree [OPTION]... TARGET\n")) << all;
    EXPECT_NE(std::string::npos, all.find("--dry-run")) << all;
    for (const std::string* text : {&tree, &convert, &all}) {
        size_t lineStart = 0;
        while (lineStart < text->size()) {
            const size_t end = text->find('\n', lineStart);
            EXPECT_LE(end - lineStart, 80u) << "wider than a terminal: " << text->substr(lineStart, end - lineStart);
            lineStart = end + 1;
        }
    }
}

}  // namespace

namespace {

// Where the undo data goes (convert) or comes from (undo): the volume
// itself unless a file is named, or nowhere with --no-undo.
TEST(ConvertOptionsTest, UndoDataOptions) {
    const struct {
        const char* why;
        std::vector<std::string> args;
        bool accepted;
        const char* undoFileOrError;
        bool noUndo;
    } kCases[] = {
        {"undo data in the volume by default", {"convert", "a.img"}, true, "", false},
        {"--undo FILE", {"convert", "--undo", "a.undo", "a.img"}, true, "a.undo", false},
        {"--undo=FILE after the target", {"convert", "a.img", "--undo=/tmp/u"}, true, "/tmp/u", false},
        {"--undo without its file", {"convert", "a.img", "--undo"}, false, "--undo needs a FILE", false},
        {"--undo with an empty file", {"convert", "--undo", "", "a.img"}, false, "--undo needs a FILE", false},
        {"--no-undo", {"convert", "--no-undo", "a.img"}, true, "", true},
        {"--no-undo with --undo", {"convert", "--no-undo", "--undo", "u", "a.img"}, false, "exclude each other", false},
        {"undo from the volume", {"undo", "a.img"}, true, "", false},
        {"undo from a file", {"undo", "a.undo", "a.img"}, true, "a.undo", false},
        {"undo with three operands", {"undo", "a", "b", "c"}, false, "takes [FILE] TARGET", false},
        {"undo with no operand", {"undo"}, false, "takes [FILE] TARGET", false},
        {"undo with an empty file", {"undo", "", "a.img"}, false, "FILE is empty", false},
        {"undo takes no --no-undo", {"undo", "--no-undo", "a.img"}, false, "takes no --no-undo", false},
    };
    for (const auto& c : kCases) {
        ConvertOptions options;
        std::string error;
        ASSERT_EQ(c.accepted, ParseCommandLine(c.args, &options, &error)) << c.why << ": " << error;
        if (c.accepted) {
            EXPECT_EQ(c.undoFileOrError, options.undoFile) << c.why;
            EXPECT_EQ(c.noUndo, options.noUndo) << c.why;
            EXPECT_EQ("a.img", options.target) << c.why;
        } else {
            EXPECT_NE(std::string::npos, error.find(c.undoFileOrError)) << c.why << ": " << error;
        }
    }
}

}  // namespace
