/*
 * Small file helpers for tests, in binary mode so that bytes pass unchanged, and a temporary
 * folder tied to an object's lifetime.
 */
#include "tests/support/TestSupport.h"

#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

fs::path HelperPath(const std::string& name) {
    fs::path self = CurrentExecutablePath();
    // Takes over the test's own extension: beside ui.exe, "probe" becomes probe.exe.
    return self.parent_path() / (name + self.extension().string());
}

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteWholeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TempDir::TempDir() {
    std::random_device random;
    for (;;) {
        path_ = fs::temp_directory_path() / ("vz-test-" + std::to_string(random()));
        // False means the folder already exists, so another number is tried; other errors throw.
        if (fs::create_directory(path_))
            break;
    }
}

TempDir::~TempDir() {
    // With an error code remove_all does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}
