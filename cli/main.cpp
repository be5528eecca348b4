// vuzazeduvu: converts an NTFS volume (an image file or an unmounted block
// device) to FAT32 in place.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Version.h"
#include "cli/ConvertCommand.h"
#include "cli/ConvertOptions.h"
#include "cli/TreeCommand.h"
#include "cli/UndoCommand.h"
#include "process/Log.h"

namespace {

const char kUsage[] =
    "Usage: vuzazeduvu [OPTION]...\n"
    "   or: vuzazeduvu [--debug] convert [--yes] [--dry-run] [--undo FILE] [--log FILE] TARGET\n"
    "   or: vuzazeduvu [--debug] undo FILE TARGET\n"
    "   or: vuzazeduvu [--debug] tree TARGET\n"
    "Convert an NTFS volume to FAT32 in place, keeping every file's data where it is.\n"
    "\n"
    "  convert TARGET   convert the NTFS volume TARGET (an image file or an unmounted\n"
    "                   block device) to FAT32 in place; shows the volume and asks first\n"
    "      -y, --yes    do not ask\n"
    "      --dry-run    scan and plan only: print the totals and whether the volume\n"
    "                   can be converted, and write nothing\n"
    "      --undo FILE  before writing, save in FILE (not on TARGET) everything the\n"
    "                   conversion overwrites, so that 'undo' can put TARGET back\n"
    "      --log FILE   write the log to FILE (default: DefaultLog.log here)\n"
    "  undo FILE TARGET put back the NTFS volume TARGET, bit for bit, from the undo\n"
    "                   file of its conversion, finished or stopped at any point;\n"
    "                   refuses a damaged FILE or another volume, writing nothing\n"
    "  tree TARGET      read the NTFS volume TARGET (an image file or a block device)\n"
    "                   without writing to it and list every item the conversion\n"
    "                   would keep: path, DOS name, size in bytes, MFT record\n"
    "      --debug      also print trace and debug log lines on standard error\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    // --debug, before the command: trace and debug log lines to standard error.
    if (argc >= 2 && !std::strcmp(argv[1], "--debug")) {
        EnableDebugOutput(true);
        --argc;
        ++argv;
        argv[0] = argv[-1];
    }
    if (argc >= 2 && !std::strcmp(argv[1], "convert")) {
        const std::vector<std::string> args(argv + 2, argv + argc);
        for (const std::string& arg : args) {
            if (arg == "--")
                break;
            if (arg == "-h" || arg == "--help") {
                std::fputs(kUsage, stdout);
                return 0;
            }
        }
        ConvertOptions options;
        std::string error;
        if (!ParseConvertOptions(args, &options, &error)) {
            std::fprintf(stderr, "vuzazeduvu: %s\nTry 'vuzazeduvu --help'.\n", error.c_str());
            return 2;
        }
        return RunConvertCommand(options);
    }
    if (argc >= 2 && !std::strcmp(argv[1], "undo")) {
        if (argc != 4) {
            std::fputs("vuzazeduvu: undo needs a FILE and a TARGET\nTry 'vuzazeduvu --help'.\n", stderr);
            return 2;
        }
        return RunUndoCommand(argv[2], argv[3]);
    }
    if (argc >= 2 && !std::strcmp(argv[1], "tree")) {
        if (argc != 3) {
            std::fputs("vuzazeduvu: tree needs one TARGET\nTry 'vuzazeduvu --help'.\n", stderr);
            return 2;
        }
        return RunTreeCommand(argv[2]);
    }
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("vuzazeduvu %s\n", VZ_VERSION_TEXT);
            return 0;
        }
        std::fprintf(stderr, "vuzazeduvu: unknown option '%s'\nTry 'vuzazeduvu --help'.\n", argv[i]);
        return 2;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
