#include "cli/ConvertOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// False when the value is not one the option takes.
typedef bool (*ApplyOption)(ConvertOptions* options, const std::string& value);

// One option: its long and short spellings, the commands that take it ("*"
// for every command and none), the name of its value (null for a flag), what
// it sets, and its line in the help. Adding an option is adding a row.
struct OptionRule {
    const char* longName;
    const char* shortName;
    const char* commands;
    const char* valueName;
    ApplyOption apply;
    const char* help;
};

// A code page number: 1 to 65535 in decimal digits.
bool ReadCodePage(ConvertOptions* options, const std::string& text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value < 1 || value > 65535)
        return false;
    options->codePage = static_cast<unsigned>(value);
    return true;
}

// "ntfs" or "fat32", the file system the volume gets.
bool ReadTarget(ConvertOptions* options, const std::string& text) {
    if (text != "ntfs" && text != "fat32")
        return false;
    options->toNtfs = text == "ntfs";
    return true;
}

const OptionRule kOptions[] = {
    {"--to", nullptr, "convert", "fat32|ntfs", ReadTarget,
     "the file system TARGET gets: fat32 (the\n"
     "                   default) for an NTFS TARGET, ntfs for a FAT32 one"},
    {"--yes", "-y", "convert", nullptr, [](ConvertOptions* o, const std::string&) { o->yes = true; return true; },
     "do not ask before converting"},
    {"--dry-run", nullptr, "convert", nullptr, [](ConvertOptions* o, const std::string&) { o->dryRun = true; return true; },
     "scan and plan only: print the totals and whether the volume\n"
     "                   can be converted, and write nothing"},
    {"--strict-names", nullptr, "convert", nullptr,
     [](ConvertOptions* o, const std::string&) { o->strictNames = true; return true; },
     "refuse the volume when an item's only name is a POSIX name\n"
     "                   (as Linux writes them), as the Windows wizard does"},
    {"--null", "-0", "tree", nullptr, [](ConvertOptions* o, const std::string&) { o->nullEnded = true; return true; },
     "end each item's line with a NUL instead of a line feed (names\n"
     "                   are then printed as their exact bytes, as into a pipe)"},
    {"--log", nullptr, "convert", "FILE", [](ConvertOptions* o, const std::string& v) { o->logFile = v; return true; },
     "append the log to FILE (default: /var/log/vuzazeduvu.log as\n"
     "                   root, else ~/.local/state/vuzazeduvu/vuzazeduvu.log)"},
    {"--undo", nullptr, "convert", "FILE", [](ConvertOptions* o, const std::string& v) { o->undoFile = v; return true; },
     "keep the undo data in FILE (not on TARGET) instead of in\n"
     "                   TARGET itself: everything the conversion overwrites"},
    {"--no-undo", nullptr, "convert", nullptr, [](ConvertOptions* o, const std::string&) { o->noUndo = true; return true; },
     "keep no undo data at all: the conversion cannot be put back"},
    {"--codepage", nullptr, "convert", "N", ReadCodePage,
     "write short names and the label in the OEM code page N, the\n"
     "                   one the FAT drivers that read the volume use (default: 437)"},
    {"--debug", nullptr, "*", nullptr, [](ConvertOptions* o, const std::string&) { o->debug = true; return true; },
     "also print the log, trace and debug lines on standard error"},
    {"--help", "-h", "*", nullptr, [](ConvertOptions* o, const std::string&) { o->help = true; return true; },
     "show this help and exit"},
    {"--version", nullptr, "*", nullptr, [](ConvertOptions* o, const std::string&) { o->version = true; return true; },
     "show the version and exit"},
};

// One command: its operands and what it does.
struct CommandRule {
    const char* name;
    std::vector<const char*> operands;  // an optional one in brackets, first
    const char* help;
};

bool IsOptional(const char* operand) { return operand[0] == '['; }

const CommandRule kCommands[] = {
    {"convert", {"TARGET"},
     "convert the NTFS volume TARGET (an image file or an unmounted\n"
     "block device) to FAT32 in place, or with --to ntfs the FAT32\n"
     "volume TARGET to NTFS, after showing it and asking"},
    {"undo", {"[FILE]", "TARGET"},
     "put back the NTFS or FAT32 volume TARGET bit for bit, after\n"
     "a finished or a stopped conversion, from the undo data the\n"
     "conversion kept in TARGET, or from the FILE that\n"
     "'convert --undo FILE' wrote; checks both first"},
    {"tree", {"TARGET"},
     "read the NTFS or FAT32 volume TARGET (an image file or a\n"
     "block device) without writing to it and list every item a\n"
     "conversion would keep: path, DOS name, size in bytes, MFT\n"
     "record (on FAT32: first cluster)"},
};

const CommandRule* FindCommand(const std::string& name) {
    for (const CommandRule& rule : kCommands)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

bool TakesOption(const OptionRule& rule, const std::string& command) {
    if (!std::strcmp(rule.commands, "*"))
        return true;
    return !command.empty() && command == rule.commands;
}

// "--log=FILE" gives its value inline; *inlineValue tells whether it did.
const OptionRule* FindOption(const std::string& arg, std::string* value, bool* inlineValue) {
    *inlineValue = false;
    for (const OptionRule& rule : kOptions) {
        if (arg == rule.longName || (rule.shortName && arg == rule.shortName))
            return &rule;
        const size_t length = std::strlen(rule.longName);
        if (rule.valueName && arg.size() > length && arg.compare(0, length, rule.longName) == 0 &&
            arg[length] == '=') {
            *value = arg.substr(length + 1);
            *inlineValue = true;
            return &rule;
        }
    }
    return nullptr;
}

std::string Joined(const std::vector<const char*>& words) {
    std::string text;
    for (const char* word : words)
        text += std::string(" ") + word;
    return text;
}

std::string Indented(const char* text, const char* indent) {
    // Continuation lines of a help text line up under its first.
    std::string out;
    for (const char* c = text; *c; ++c) {
        out += *c;
        if (*c == '\n')
            out += indent;
    }
    return out;
}

// "      --log FILE   append ..." for every option the command takes.
std::string OptionLines(const std::string& command, bool global) {
    std::string lines;
    for (const OptionRule& rule : kOptions) {
        if (global != !std::strcmp(rule.commands, "*") || (!global && command != rule.commands))
            continue;
        std::string spelling = rule.shortName ? std::string(rule.shortName) + ", " : "    ";
        spelling += rule.longName;
        if (rule.valueName)
            spelling += std::string(" ") + rule.valueName;
        char line[512];
        std::snprintf(line, sizeof line, "  %-16s %s\n", spelling.c_str(), rule.help);
        lines += line;
    }
    return lines;
}

std::string CommandUsage(const CommandRule& rule) {
    std::string text = std::string("  ") + rule.name + Joined(rule.operands);
    text.resize(text.size() < 19 ? 19 : text.size() + 1, ' ');
    text += Indented(rule.help, "                   ") + "\n";
    return text + OptionLines(rule.name, false) + "\n";
}

}  // namespace

std::string UsageText(const std::string& command) {
    const CommandRule* only = FindCommand(command);
    std::string text;
    for (const CommandRule& rule : kCommands) {
        if (only && only != &rule)
            continue;
        text += std::string(text.empty() ? "Usage:" : "   or:") + " vuzazeduvu " + rule.name +
                " [OPTION]..." + Joined(rule.operands) + "\n";
    }
    if (!only)
        text += "Convert an NTFS volume to FAT32, or a FAT32 volume to NTFS, in place, keeping\n"
                "every file's data where it is.\n";
    text += "\n";
    for (const CommandRule& rule : kCommands)
        if (!only || only == &rule)
            text += CommandUsage(rule);
    text += "Options of every command:\n" + OptionLines(std::string(), true);
    text += "\nExit status: 0 done, 1 refused, declined or failed, 2 wrong command line.\n"
            "See vuzazeduvu(1) for more.\n";
    return text;
}

bool ParseCommandLine(const std::vector<std::string>& args, ConvertOptions* options, std::string* error) {
    *options = ConvertOptions();
    std::vector<const OptionRule*> seen;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::string value;
            bool inlineValue = false;
            const OptionRule* rule = FindOption(arg, &value, &inlineValue);
            if (!rule) {
                *error = "Unknown option '" + arg + "'.";
                return false;
            }
            if (rule->valueName && !inlineValue) {
                if (i + 1 >= args.size()) {
                    *error = std::string(rule->longName) + " needs a " + rule->valueName + ".";
                    return false;
                }
                value = args[++i];
            }
            if (rule->valueName && value.empty()) {
                *error = std::string(rule->longName) + " needs a " + rule->valueName + ".";
                return false;
            }
            if (!rule->apply(options, value)) {
                *error = std::string(rule->longName) + " needs a " + rule->valueName + ", not '" + value + "'.";
                return false;
            }
            seen.push_back(rule);
            continue;
        }
        if (options->command.empty()) {
            if (!FindCommand(arg)) {
                *error = "Unknown command '" + arg + "'.";
                return false;
            }
            options->command = arg;
        } else {
            options->operands.push_back(arg);
        }
    }
    for (const OptionRule* rule : seen) {
        if (!TakesOption(*rule, options->command)) {
            *error = options->command.empty()
                         ? std::string(rule->longName) + " belongs to the command " + rule->commands + "."
                         : "The command " + options->command + " takes no " + rule->longName + ".";
            return false;
        }
    }
    if (options->help || options->version)
        return true;
    const CommandRule* command = FindCommand(options->command);
    if (!command) {
        *error = "No command given.";
        return false;
    }
    if (options->noUndo && !options->undoFile.empty()) {
        *error = "--no-undo and --undo FILE exclude each other.";
        return false;
    }
    const size_t wanted = command->operands.size();
    const size_t optional = !command->operands.empty() && IsOptional(command->operands.front()) ? 1 : 0;
    if (options->operands.size() + optional < wanted || options->operands.size() > wanted) {
        *error = "The command " + options->command + " takes" + Joined(command->operands) + (options->operands.empty() ? ", and none was given." : ", not " + std::to_string(options->operands.size()) + " operands.");
        return false;
    }
    // Operands fill from the end: a missing optional one is the first.
    const size_t skipped = wanted - options->operands.size();
    for (size_t i = 0; i < options->operands.size(); ++i) {
        if (options->operands[i].empty()) {
            std::string name = command->operands[i + skipped];
            if (IsOptional(name.c_str()))
                name = name.substr(1, name.size() - 2);
            *error = name + " is empty.";
            return false;
        }
    }
    options->target = options->operands.back();
    if (options->command == "undo" && options->operands.size() == 2)
        options->undoFile = options->operands.front();
    return true;
}

bool ParseConvertOptions(const std::vector<std::string>& args, ConvertOptions* options,
                         std::string* error) {
    std::vector<std::string> line(1, "convert");
    line.insert(line.end(), args.begin(), args.end());
    return ParseCommandLine(line, options, error);
}
