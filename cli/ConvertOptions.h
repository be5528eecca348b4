#pragma once
#include <string>
#include <vector>

// What one `vuzazeduvu` command line asks for. Options may stand anywhere,
// before or after the command and its operands; "--" ends the options.
struct ConvertOptions {
    std::string command;  // "convert", "undo", "tree", or empty for none
    bool help = false;    // --help: the help of the command (or of all)
    bool version = false;
    bool debug = false;   // trace and debug lines on standard error
    bool yes = false;     // convert without asking
    bool dryRun = false;  // scan and plan only, write nothing
    bool strictNames = false;  // refuse items named only in the POSIX name space
    bool nullEnded = false;    // tree: each item's line ends in a NUL
    std::string logFile;  // empty: DefaultLogPath()
    unsigned codePage = 437;  // the OEM code page of short names and the label
    std::string undoFile;     // convert: where to save what is overwritten; undo: what to read
    bool noUndo = false;      // convert: keep no undo data
    bool toNtfs = false;      // convert: --to ntfs (a FAT32 TARGET); else --to fat32
    std::vector<std::string> operands;  // what follows the command
    std::string target;                 // the volume operand, once checked
};

// Reads a whole command line (without the program name). Returns false with
// a sentence in *error when it is not a valid command line. With --help or
// --version the command's operands are not checked.
bool ParseCommandLine(const std::vector<std::string>& args, ConvertOptions* options, std::string* error);

// The same for the arguments that follow "convert".
bool ParseConvertOptions(const std::vector<std::string>& args, ConvertOptions* options,
                         std::string* error);

// The help text of one command, or of them all for an empty or unknown name.
std::string UsageText(const std::string& command);
