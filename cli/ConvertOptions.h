#pragma once
#include <string>
#include <vector>

// What `vuzazeduvu convert [--yes] [--dry-run] [--undo FILE] [--log FILE] TARGET` asks for.
struct ConvertOptions {
    bool yes = false;     // convert without asking
    bool dryRun = false;  // scan and plan only, write nothing
    std::string logFile = "DefaultLog.log";
    std::string undoFile;  // where to save what the conversion overwrites; empty: nowhere
    std::string target;
};

// Reads the arguments that follow "convert". Returns false with a one-line
// reason in *error when they are not a valid command.
bool ParseConvertOptions(const std::vector<std::string>& args, ConvertOptions* options,
                         std::string* error);
