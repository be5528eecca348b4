// The tree command on volumes made by mkntfs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

struct Output {
    int status;
    std::string out, err;
};

Output RunTree(const std::filesystem::path& image, const TempDir& dir) {
    const std::string out = (dir.path() / "out.txt").string(), err = (dir.path() / "err.txt").string();
    const std::string command = std::string("cd '") + dir.path().string() + "' && '" VZ_CLI_PATH "' tree '" +
                                image.string() + "' >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}

TEST(RealVolumeTest, EmptyVolumeFromMkntfsHasNoItems) {
    if (std::system("command -v mkntfs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mkntfs is not installed";
    TempDir dir;
    const auto image = dir.path() / "empty.img";
    const std::string make = "truncate -s 16M '" + image.string() + "' && mkntfs -F -q -f -L EMPTY '" +
                             image.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(make.c_str()));
    const std::string before = ReadWholeFile(image);
    const Output result = RunTree(image, dir);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.out) << "the root of a fresh volume lists only NTFS's own files";
    EXPECT_TRUE(before == ReadWholeFile(image)) << "tree never writes to its target";
}

TEST(RealVolumeTest, ImageThatIsNeitherNtfsNorFat32IsRefused) {
    TempDir dir;
    const auto image = dir.path() / "zeros.img";
    WriteWholeFile(image, std::string(1 << 20, '\0'));
    const Output result = RunTree(image, dir);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("vuzazeduvu: '" + image.string() +
                  "' is neither an NTFS nor a FAT32 volume (no NTFS or FAT32 boot sector).\n",
              result.err);
}

}  // namespace
