// The details shown before a conversion, read from volumes made by mkntfs and
// compared with ntfs-3g's own ntfsinfo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "cli/VolumeDetails.h"
#include "tests/support/TestSupport.h"

namespace {

std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

VolumeDetails DetailsOf(const std::filesystem::path& image, bool* read) {
    VolumeDetails details;
    const int fd = open(image.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    *read = ReadVolumeDetails(static_cast<VolumeHandle>(fd), &details);
    close(fd);
    return details;
}

TEST(VolumeDetailsTest, LabelSizesAndFreeSpaceMatchNtfsinfo) {
    if (std::system("command -v mkntfs >/dev/null 2>&1 && command -v ntfsinfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mkntfs or ntfsinfo is not installed";
    const struct {
        const char* size;
        const char* cluster;
        const char* label;
    } kCases[] = {{"24M", "4096", "My Label"}, {"8M", "512", ""}, {"70M", "65536", "BIG CLUSTERS"}};
    for (const auto& c : kCases) {
        TempDir dir;
        const auto image = dir.path() / "volume.img";
        std::string make = "truncate -s " + std::string(c.size) + " '" + image.string() + "' && mkntfs -F -q -f -c " +
                           c.cluster + (*c.label ? " -L '" + std::string(c.label) + "'" : "") + " '" +
                           image.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(0, std::system(make.c_str())) << make;
        const std::string info = CommandOutput("ntfsinfo -m '" + image.string() + "' 2>/dev/null");
        std::smatch free;
        ASSERT_TRUE(std::regex_search(info, free, std::regex("Free Clusters: ([0-9]+)"))) << info;

        bool read = false;
        const VolumeDetails details = DetailsOf(image, &read);
        ASSERT_TRUE(read) << c.size;
        EXPECT_EQ(c.label, details.label);
        EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(image)), details.totalBytes);
        EXPECT_EQ(std::stoll(free[1]) * std::stoll(c.cluster), details.freeBytes) << c.size << " " << c.cluster;
    }
}

TEST(VolumeDetailsTest, ImageThatIsNotNtfsGivesNoDetails) {
    TempDir dir;
    const auto image = dir.path() / "zeros.img";
    WriteWholeFile(image, std::string(1 << 20, '\0'));
    bool read = true;
    DetailsOf(image, &read);
    EXPECT_FALSE(read);
}

TEST(VolumeDetailsTest, BlockNamesTargetLabelAndSizes) {
    VolumeDetails details;
    details.label = "DATA";
    details.totalBytes = 2000000000;
    details.freeBytes = 1536;
    EXPECT_EQ("\nConvert NTFS to FAT32 \n\t Volume:\t/dev/sdb1 \n\t Volume Label:\tDATA \n"
              "\t Total Size:\t1.863 GB \n\t Free Space:\t1.500 KB\n\n",
              FormatDetailsBlock("/dev/sdb1", details));
    details.label.clear();
    EXPECT_NE(std::string::npos, FormatDetailsBlock("a.img", details).find("\t Volume Label:\t \n"))
        << "an empty label leaves its field empty";
}

}  // namespace
