#include "cli/ConvertOptions.h"

bool ParseConvertOptions(const std::vector<std::string>& args, ConvertOptions* options,
                         std::string* error) {
    *options = ConvertOptions();
    bool haveTarget = false;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--yes" || arg == "-y") {
                options->yes = true;
            } else if (arg == "--dry-run") {
                options->dryRun = true;
            } else if (arg == "--log") {
                if (i + 1 >= args.size() || args[i + 1].empty()) {
                    *error = "--log needs a FILE";
                    return false;
                }
                options->logFile = args[++i];
            } else if (arg.compare(0, 6, "--log=") == 0 && arg.size() > 6) {
                options->logFile = arg.substr(6);
            } else if (arg == "--undo") {
                if (i + 1 >= args.size() || args[i + 1].empty()) {
                    *error = "--undo needs a FILE";
                    return false;
                }
                options->undoFile = args[++i];
            } else if (arg.compare(0, 7, "--undo=") == 0 && arg.size() > 7) {
                options->undoFile = arg.substr(7);
            } else {
                *error = "unknown option '" + arg + "'";
                return false;
            }
            continue;
        }
        if (haveTarget) {
            *error = "convert takes one TARGET, not '" + options->target + "' and '" + arg + "'";
            return false;
        }
        if (arg.empty()) {
            *error = "TARGET is empty";
            return false;
        }
        options->target = arg;
        haveTarget = true;
    }
    if (!haveTarget) {
        *error = "convert needs a TARGET";
        return false;
    }
    return true;
}
