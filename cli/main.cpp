// vuzazeduvu: converts an NTFS volume (an image file or an unmounted block
// device) to FAT32 in place.
#include <cstdio>
#include <string>
#include <vector>

#include "Version.h"
#include "cli/ConvertCommand.h"
#include "cli/ConvertOptions.h"
#include "cli/Messages.h"
#include "cli/TreeCommand.h"
#include "cli/UndoCommand.h"
#include "process/Log.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    ConvertOptions options;
    std::string error;
    if (!ParseCommandLine(args, &options, &error)) {
        Refuse(error);
        std::fputs("Try 'vuzazeduvu --help'.\n", stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(options.command).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vuzazeduvu %s\n", VZ_VERSION_TEXT);
        return 0;
    }
    EnableDebugOutput(options.debug);
    if (options.command == "tree")
        return RunTreeCommand(options.target, options.debug);
    if (options.command == "undo")
        return RunUndoCommand(options);
    return RunConvertCommand(options);
}
