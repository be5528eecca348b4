#pragma once
#include <filesystem>
#include <string>
#include <vector>

// The path of a helper program built beside the running test program.
std::filesystem::path HelperPath(const std::string& name);

// Runs a program with arguments in a folder and waits; returns its exit code,
// or -1 when it could not be started.
int RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& workingDir);

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Platform part (ChildProcessPosix/Win32.cpp).
std::filesystem::path CurrentExecutablePath();
