// The LZNT1 decompressor on compression units that ntfs-3g wrote
// (tests/fixtures/lznt1/make.sh): the unit must read back as The Sleuth Kit
// reads the file, and as zeros past the file's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ntfs/Lznt1.h"
#include "tests/support/ToolRun.h"

namespace {

const std::string kFixtures = std::string(VZ_SOURCE_DIR) + "/tests/fixtures/lznt1/";
const size_t kUnitBytes = 16 * 4096;  // 16 clusters of 4 KiB

std::string Unxz(const std::string& path) {
    const Command run = RunTool("xz -dc '" + path + "'");
    EXPECT_EQ(0, run.exitCode) << path;
    return run.output;
}

TEST(Lznt1Fixture, UnitsWrittenByNtfs3gReadBackExactly) {
    if (RunTool("command -v xz").exitCode != 0)
        GTEST_SKIP() << "xz missing";
    for (const char* name : {"text", "mixed", "tail"}) {
        SCOPED_TRACE(name);
        const std::string unit = Unxz(kFixtures + name + ".unit.xz");
        const std::string plain = Unxz(kFixtures + name + ".plain.xz");
        ASSERT_FALSE(unit.empty());
        ASSERT_LE(plain.size(), kUnitBytes);

        std::vector<uint8_t> out(kUnitBytes, 0xEE);
        ASSERT_TRUE(ntfs::DecompressLznt1(reinterpret_cast<const uint8_t*>(unit.data()), unit.size(),
                                          out.data(), out.size()));
        EXPECT_TRUE(std::string(out.begin(), out.begin() + plain.size()) == plain);
        EXPECT_EQ(std::string(kUnitBytes - plain.size(), '\0'), std::string(out.begin() + plain.size(), out.end()));
    }
}

}  // namespace
