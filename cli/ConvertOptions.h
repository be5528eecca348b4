#pragma once
#include <string>
#include <vector>

// What `vuzazeduvu convert [--yes] [--dry-run] [--log FILE] [--codepage N] TARGET`
// asks for.
struct ConvertOptions {
    bool yes = false;     // convert without asking
    bool dryRun = false;  // scan and plan only, write nothing
    std::string logFile = "DefaultLog.log";
    unsigned codePage = 437;  // the OEM code page of short names and the label
    std::string target;
};

// Reads the arguments that follow "convert". Returns false with a one-line
// reason in *error when they are not a valid command.
bool ParseConvertOptions(const std::vector<std::string>& args, ConvertOptions* options,
                         std::string* error);
