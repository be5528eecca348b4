#pragma once
// Linux only: runs an outside tool (fsck.fat, mtools, The Sleuth Kit) through
// the shell and collects what it prints.
#include <string>

struct Command {
    int exitCode;        // -1 when the tool did not run or end normally
    std::string output;  // standard output and standard error together
};

Command RunTool(const std::string& command);
