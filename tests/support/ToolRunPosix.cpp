/*
 * Runs shell commands for tests, capturing their text and exit code, and filters fsck output
 * against a file of expected patterns.
 */
#include "tests/support/ToolRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

Command RunTool(const std::string& command) {
    Command result{-1, std::string()};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    int status = pclose(pipe);
    // A tool ended by a signal has no exit code and keeps -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> UnexpectedFsckLines(const std::string& fsckOutput) {
    // Read once, on the first call, and kept for the rest of the process.
    static const std::vector<std::regex> notes = [] {
        std::vector<std::regex> patterns;
        std::ifstream file(VZ_SOURCE_DIR "/tests/support/fsck-notes.ere");
        std::string line;
        while (std::getline(file, line))
            patterns.emplace_back(line, std::regex::extended);
        return patterns;
    }();
    std::vector<std::string> unexpected;
    // Without patterns the caller gets this one line, which names the cause instead of listing the
    // whole output as unexpected.
    if (notes.empty()) {
        unexpected.push_back("(tests/support/fsck-notes.ere could not be read)");
        return unexpected;
    }
    std::istringstream lines(fsckOutput);
    std::string line;
    while (std::getline(lines, line)) {
        bool known = false;
        // regex_match must cover the whole line, so a note that fits just part of it does not
        // excuse it.
        for (const std::regex& note : notes)
            known = known || std::regex_match(line, note);
        if (!known)
            unexpected.push_back(line);
    }
    return unexpected;
}
