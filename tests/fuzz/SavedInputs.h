#pragma once
// The saved inputs of a fuzz target in the source tree, for its replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// Every file in the given folders of tests/fuzz, sorted.
inline std::vector<std::string> SavedInputsIn(std::initializer_list<const char*> folders) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    for (const char* folder : folders) {
        const fs::path dir = fs::path(VZ_FUZZ_DIR) / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// "folder_file" with every other character as '_', for a test's name.
inline std::string SavedInputName(const testing::TestParamInfo<std::string>& info) {
    const std::filesystem::path path(info.param);
    std::string name = path.parent_path().filename().string() + "_" + path.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}
