#include "cli/ConvertOptions.h"

#include <cstdlib>

namespace {

// A code page number: 1 to 65535 in decimal digits.
bool ReadCodePage(const std::string& text, unsigned* codePage) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value < 1 || value > 65535)
        return false;
    *codePage = static_cast<unsigned>(value);
    return true;
}

}  // namespace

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
            } else if (arg == "--codepage" || arg.compare(0, 11, "--codepage=") == 0) {
                const bool joined = arg.size() > 10;
                if (!joined && i + 1 >= args.size()) {
                    *error = "--codepage needs a number N";
                    return false;
                }
                const std::string value = joined ? arg.substr(11) : args[++i];
                if (!ReadCodePage(value, &options->codePage)) {
                    *error = "--codepage needs a code page number, not '" + value + "'";
                    return false;
                }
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
