#pragma once
// Linux only: runs an outside tool (fsck.fat, mtools, The Sleuth Kit) through
// the shell and collects what it prints.
#include <string>
#include <vector>

struct Command {
    int exitCode;        // -1 when the tool did not run or end normally
    std::string output;  // standard output and standard error together
};

Command RunTool(const std::string& command);

// The lines of `fsck.fat -n` output that are not among the notes a
// conversion causes on purpose (tests/support/fsck-notes.ere: the label kept
// only in the root directory, the FSInfo sector without signatures) or
// fsck.fat's banner and summary.
std::vector<std::string> UnexpectedFsckLines(const std::string& fsckOutput);
