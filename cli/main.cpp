// vuzazeduvu: converts an NTFS volume (an image file or an unmounted block
// device) to FAT32 in place.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "Version.h"
#include "cli/ConvertCommand.h"
#include "cli/ConvertOptions.h"
#include "cli/Messages.h"
#include "cli/TreeCommand.h"
#include "cli/UndoCommand.h"
#include "process/Log.h"

namespace {

int Run(int argc, char** argv) {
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
        return RunTreeCommand(options.target, options.debug, options.nullEnded);
    if (options.command == "undo")
        return RunUndoCommand(options);
    return RunConvertCommand(options);
}

}  // namespace

int main(int argc, char** argv) {
    // The commands catch what their engine throws; this is the last net, so
    // that no failure ends the program without a sentence.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        Refuse("Not enough memory.");
    } catch (const std::exception& error) {
        Refuse(std::string("Stopped because of an internal error: ") + error.what() + ".");
    } catch (...) {
        Refuse("Stopped because of an internal error.");
    }
    return 1;
}
