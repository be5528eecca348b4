#include "tests/fat32/FatImages.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

bool HaveFatTools() { return RunTool("command -v fsck.fat mdir mattrib minfo fls icat istat xz").exitCode == 0; }

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

fs::path UnpackFatVolume(const std::string& name, const fs::path& folder) {
    const fs::path source = fs::path(VZ_SOURCE_DIR) / "tests/fat32/volumes" / name;
    const fs::path image = folder / (name + ".img");
    const Command unpack = RunTool("xz -dc " + Quote((source / "volume.img.xz").string()) + " > " + Quote(image.string()));
    EXPECT_EQ(0, unpack.exitCode) << unpack.output;
    std::ifstream sizeFile(source / "volume.size");
    uint64_t size = 0;
    if (sizeFile >> size)
        fs::resize_file(image, size);
    return image;
}
