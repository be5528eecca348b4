// Whole conversions of real NTFS volumes (made by mkntfs and filled through
// ntfs-3g), checked with tools nobody here wrote: The Sleuth Kit reads every
// file from the NTFS image before, dosfstools and mtools read the FAT32
// result after.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "tests/fat32/RecordingProgress.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = VZ_SOURCE_DIR;
const fs::path kOwnFixtures = kSource / "tests/fat32/fixtures";
const fs::path kReaderFixtures = kSource / "tests/fixtures/volumes";

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool HaveTools() {
    return RunTool("command -v fsck.fat mdir mcopy icat mkntfs xz sha256sum").exitCode == 0;
}

fs::path Unpack(const fs::path& xz, const fs::path& to) {
    const Command unpack = RunTool("xz -dc " + Quote(xz.string()) + " > " + Quote(to.string()));
    EXPECT_EQ(0, unpack.exitCode) << unpack.output;
    return to;
}

std::string Sha256(const fs::path& file) {
    return RunTool("sha256sum < " + Quote(file.string())).output.substr(0, 64);
}

// The totals of a dry run of the image, opened for reading only.
void DryRun(const fs::path& image, ConversionTotals* totals) {
    std::string whyNot;
    VolumeHandle handle = OpenVolumePath(image.string(), false, &whyNot);
    ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
    *totals = PlanNtfsToFat32(nullptr, handle);
    ReleaseVolume(handle);
}

struct Outcome {
    bool converted;
    std::wstring message;
};

// Runs a whole conversion (or the dry run) on an image file, as the command
// line does: open for writing, convert, release.
Outcome Convert(const fs::path& image, IProgressInfor* progress = nullptr) {
    std::string whyNot;
    VolumeHandle handle = OpenVolumePath(image.string(), true, &whyNot);
    if (!IsOpenVolumeHandle(handle))
        return {false, AnsiToWide(whyNot)};
    Outcome outcome{true, std::wstring()};
    try {
        ConvertNtfsToFat32(progress, handle);
    } catch (const SimpleException& e) {
        outcome = {false, e.message};
    }
    ReleaseVolume(handle);
    return outcome;
}

struct TreeLine {
    std::string path, dosName, size;
    std::string record;
};

std::vector<TreeLine> ReadTree(const fs::path& file) {
    std::vector<TreeLine> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TreeLine entry;
        std::getline(fields, entry.path, '\t');
        std::getline(fields, entry.dosName, '\t');
        std::getline(fields, entry.size, '\t');
        std::getline(fields, entry.record, '\t');
        lines.push_back(entry);
    }
    return lines;
}

std::string Mtools(const fs::path& image, const std::string& command, const std::string& path) {
    return "MTOOLS_SKIP_CHECK=1 " + command + " -i " + Quote(image.string()) + " " + Quote("::" + path);
}

std::string ShortDirPath(const std::string& path, const std::string& dosName) {
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + dosName;
}

// Every member of the NTFS tree, read with The Sleuth Kit before the
// conversion and with mtools after: same bytes, the DOS name as short name,
// nothing else on the volume.
void ExpectSameTree(const fs::path& original, const fs::path& converted, const std::vector<TreeLine>& tree) {
    std::vector<std::string> expectedPaths;
    for (const TreeLine& entry : tree) {
        expectedPaths.push_back("::/" + entry.path);
        if (entry.size == "dir") {
            if (entry.dosName != "-") {
                const Command dir = RunTool(Mtools(converted, "mdir -b", ShortDirPath(entry.path, entry.dosName)));
                EXPECT_EQ(0, dir.exitCode) << entry.path << " by its DOS name\n" << dir.output;
            }
            continue;
        }
        const Command before = RunTool("icat " + Quote(original.string()) + " " + entry.record);
        const Command after = RunTool(Mtools(converted, "mcopy -n", entry.path) + " -");
        EXPECT_EQ(0, after.exitCode) << entry.path << "\n" << after.output;
        EXPECT_EQ(std::stoul(entry.size), after.output.size()) << entry.path;
        EXPECT_TRUE(before.output == after.output) << entry.path << ": bytes differ";
        if (entry.dosName != "-") {
            const Command byDos =
                RunTool(Mtools(converted, "mcopy -n", ShortDirPath(entry.path, entry.dosName)) + " -");
            EXPECT_TRUE(byDos.exitCode == 0 && byDos.output == before.output)
                << entry.path << " by its DOS name " << entry.dosName << "\n" << byDos.output;
        }
    }
    // mdir -/ -b lists every file and folder by its long name, one a line.
    const Command listing = RunTool(Mtools(converted, "mdir -/ -b", "/"));
    EXPECT_EQ(0, listing.exitCode) << listing.output;
    std::vector<std::string> listed;
    std::istringstream lines(listing.output);
    std::string line;
    while (std::getline(lines, line)) {
        while (!line.empty() && (line.back() == '/' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty() && line != "::" && line != "::/")
            listed.push_back(line);
    }
    std::sort(listed.begin(), listed.end());
    std::sort(expectedPaths.begin(), expectedPaths.end());
    EXPECT_EQ(expectedPaths, listed);
}

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTools())
            GTEST_SKIP() << "dosfstools, mtools, sleuthkit, ntfs-3g or xz missing";
    }
    TempDir dir;
};

TEST_F(ConvertTest, FilledVolumeConvertsWithEveryFileIntact) {
    const fs::path original = Unpack(kOwnFixtures / "convert/volume.img.xz", dir.path() / "original.img");
    const fs::path image = dir.path() / "volume.img";
    fs::copy_file(original, image);

    ConversionTotals plan;
    ASSERT_NO_FATAL_FAILURE(DryRun(image, &plan));
    EXPECT_EQ(Sha256(original), Sha256(image)) << "the dry run wrote";
    EXPECT_EQ(512u, plan.clusterBytes);

    RecordingProgress progress;
    const Outcome outcome = Convert(image, &progress);
    ASSERT_TRUE(outcome.converted) << WideToAnsi(outcome.message);

    const Command fsck = RunTool("fsck.fat -n " + Quote(image.string()));
    EXPECT_TRUE(fsck.exitCode == 0 || fsck.exitCode == 1) << fsck.output;
    EXPECT_EQ(std::vector<std::string>(), UnexpectedFsckLines(fsck.output)) << fsck.output;
    // The clusters in use are those NTFS data kept in place plus exactly the
    // planned new ones and the undo data's: planning and writing agree.
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(fsck.output, counts, std::regex(R"((\d+) files, (\d+)/(\d+) clusters)")))
        << fsck.output;
    const uint64_t used = std::stoull(counts[2]), total = std::stoull(counts[3]);
    EXPECT_GT(plan.undoClusters, 0u);
    EXPECT_EQ(total - plan.clustersFree + plan.clustersNeeded + plan.undoClusters, used);
    // fsck.fat counts every file, folder, the label entry and the undo data's file.
    EXPECT_EQ(static_cast<uint64_t>(plan.files + plan.directories + 2), std::stoull(counts[1]));

    const Command label = RunTool("MTOOLS_SKIP_CHECK=1 mlabel -s -i " + Quote(image.string()) + " ::");
    EXPECT_NE(std::string::npos, label.output.find("VZCONVERT")) << label.output;

    ExpectSameTree(original, image, ReadTree(kOwnFixtures / "convert/expected.tree"));

    ExpectSuccessfulConversionReport(progress);
    for (float stage : {0.38000003f, 0.4f, 0.89999998f, 0.97f})
        EXPECT_NE(progress.fractions.end(),
                  std::find(progress.fractions.begin(), progress.fractions.end(), stage))
            << stage;
}

// Volumes with too few NTFS clusters for FAT32 get smaller FAT32 clusters
// inside them; data in the future FAT area moves, the rest stays.
TEST_F(ConvertTest, SmallVolumesConvertWithSmallerClusters) {
    const struct {
        const char* name;
        uint32_t clusterBytes;
    } kCases[] = {
        {"small4k64m", 512},   // eight to an NTFS cluster, fragments moved out of the FAT area
        {"small4k200m", 2048},  // two to an NTFS cluster
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path volume = kSource / "tests/e2e/volumes" / c.name;
        const fs::path original = Unpack(volume / "volume.img.xz", dir.path() / "original.img");
        const fs::path image = dir.path() / "volume.img";
        fs::remove(image);
        fs::copy_file(original, image);
        ConversionTotals plan;
        ASSERT_NO_FATAL_FAILURE(DryRun(image, &plan));
        EXPECT_EQ(c.clusterBytes, plan.clusterBytes);

        const Outcome outcome = Convert(image);
        ASSERT_TRUE(outcome.converted) << WideToAnsi(outcome.message);
        const Command fsck = RunTool("fsck.fat -n " + Quote(image.string()));
        EXPECT_EQ(std::vector<std::string>(), UnexpectedFsckLines(fsck.output)) << fsck.output;
        const Command verbose = RunTool("fsck.fat -n -v " + Quote(image.string()));
        EXPECT_NE(std::string::npos, verbose.output.find(" " + std::to_string(c.clusterBytes) + " bytes per cluster"))
            << verbose.output;
        ExpectSameTree(original, image, ReadTree(volume / "expected.tree"));
    }
}

// A further hard link has a copy of its own: deleting one name leaves the
// others' bytes and a volume without cross-linked clusters.
TEST_F(ConvertTest, HardLinksKeepTheirDataWhenOneIsDeleted) {
    const fs::path original = Unpack(kOwnFixtures / "convert/volume.img.xz", dir.path() / "original.img");
    const fs::path image = dir.path() / "volume.img";
    fs::copy_file(original, image);
    ASSERT_TRUE(Convert(image).converted);
    const std::string before = RunTool(Mtools(image, "mcopy -n", "Shared/original data.bin") + " -").output;
    ASSERT_EQ(3000u, before.size());
    // Further links are POSIX names without a DOS name: theirs is generated.
    EXPECT_EQ(before, RunTool(Mtools(image, "mcopy -n", "OTHERL~1.BIN") + " -").output);
    EXPECT_EQ(before, RunTool(Mtools(image, "mcopy -n", "Shared/SECOND~1.BIN") + " -").output);

    for (const char* name : {"Shared/original data.bin", "Shared/TINY.TXT"}) {
        const Command del = RunTool(Mtools(image, "mdel", name));
        EXPECT_EQ(0, del.exitCode) << del.output;
    }
    const Command fsck = RunTool("fsck.fat -n " + Quote(image.string()));
    EXPECT_EQ(std::vector<std::string>(), UnexpectedFsckLines(fsck.output)) << fsck.output;
    EXPECT_EQ(before, RunTool(Mtools(image, "mcopy -n", "Shared/second link.bin") + " -").output);
    EXPECT_EQ(before, RunTool(Mtools(image, "mcopy -n", "other link.bin") + " -").output);
    const Command tiny = RunTool(Mtools(image, "mcopy -n", "tiny link.txt") + " -");
    EXPECT_EQ(90u, tiny.output.size()) << tiny.output;
}

// mkntfs's empty volume: only the root with its label entry.
TEST_F(ConvertTest, EmptyVolumeFromMkntfsConverts) {
    const fs::path image = dir.path() / "empty.img";
    const Command make = RunTool("truncate -s 64M " + Quote(image.string()) + " && mkntfs -q -F -T -s 512 -c 512 -L " +
                                 "EMPTYVOL " + Quote(image.string()));
    ASSERT_EQ(0, make.exitCode) << make.output;
    const Outcome outcome = Convert(image);
    ASSERT_TRUE(outcome.converted) << WideToAnsi(outcome.message);
    const Command fsck = RunTool("fsck.fat -n " + Quote(image.string()));
    EXPECT_EQ(std::vector<std::string>(), UnexpectedFsckLines(fsck.output)) << fsck.output;
    // The label entry and the undo data's file in cluster 2, and the undo data.
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(fsck.output, counts, std::regex(R"((\d+) files, (\d+)/(\d+) clusters)")))
        << fsck.output;
    EXPECT_EQ("2", counts[1].str()) << fsck.output;
    const Command undo = RunTool(Mtools(image, "mdir -a", "vuzazeduvu-undo.bin"));
    EXPECT_NE(std::string::npos, undo.output.find("vuzazeduvu-undo.bin")) << undo.output;
    const Command label = RunTool("MTOOLS_SKIP_CHECK=1 mlabel -s -i " + Quote(image.string()) + " ::");
    EXPECT_NE(std::string::npos, label.output.find("EMPTYVOL")) << label.output;
}

// Every refusal comes before the first write: the image stays byte for byte.
TEST_F(ConvertTest, RefusedVolumesAreLeftUntouched) {
    struct Case {
        const char* name;
        std::string make;  // shell command that writes $IMG, or a fixture path
        fs::path fixture;
        const char* message;
    };
    const Case kCases[] = {
        {"not NTFS", "truncate -s 64M \"$IMG\"", {}, "Cannot read root directory of volume."},
        {"too few clusters for FAT32", "truncate -s 16M \"$IMG\" && mkntfs -q -F -T -s 512 -c 4096 \"$IMG\"", {},
         "too small to convert to FAT32"},
        {"too few clusters of one 4096-byte sector",
         "truncate -s 64M \"$IMG\" && mkntfs -q -F -T -s 4096 -c 4096 \"$IMG\"", {},
         "even with clusters of 4096 bytes, the smallest its 4096-byte sectors allow, it would have"},
        // The boot sector's cluster byte patched to 2^13 sectors, 4 MiB.
        {"clusters above 2 MiB",
         "truncate -s 300M \"$IMG\" && mkntfs -q -F -T -s 512 -c 4096 \"$IMG\" && "
         "printf '\\363' | dd of=\"$IMG\" bs=1 seek=13 conv=notrunc status=none", {},
         "The volume's cluster size of 4.000 MB cannot be converted to FAT32: NTFS clusters of up to 2.000 MB can be."},
        // The sector size patched to 8192 bytes.
        {"8192-byte sectors",
         "truncate -s 300M \"$IMG\" && mkntfs -q -F -T -s 512 -c 8192 \"$IMG\" && "
         "printf '\\000\\040' | dd of=\"$IMG\" bs=1 seek=11 conv=notrunc status=none", {},
         "The volume uses sectors of 8192 bytes; only volumes with sectors of 512, 1024, 2048 or 4096 bytes"},
        {"POSIX-only name", "", kReaderFixtures / "posixname/volume.img.xz", "without Dos and Win namespace"},
        {"too little free space", "", kOwnFixtures / "nospace/volume.img.xz",
         "The free space that convert to fat is too few."},
        {"compressed data larger than the free space", "",
         kSource / "tests/e2e/refusals/decompressed-too-large/volume.img.xz",
         "The free space that convert to fat is too few."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path image = dir.path() / "refused.img";
        fs::remove(image);
        if (c.fixture.empty()) {
            const Command make = RunTool("IMG=" + Quote(image.string()) + "; " + c.make);
            ASSERT_EQ(0, make.exitCode) << make.output;
        } else {
            Unpack(c.fixture, image);
        }
        const std::string hash = Sha256(image);
        std::string whyNot;
        VolumeHandle handle = OpenVolumePath(image.string(), false, &whyNot);
        ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
        std::wstring dryRunMessage;
        try {
            PlanNtfsToFat32(nullptr, handle);
        } catch (const SimpleException& e) {
            dryRunMessage = e.message;
        }
        ReleaseVolume(handle);
        const Outcome outcome = Convert(image);
        EXPECT_FALSE(outcome.converted);
        EXPECT_NE(std::string::npos, WideToAnsi(outcome.message).find(c.message)) << WideToAnsi(outcome.message);
        EXPECT_EQ(outcome.message, dryRunMessage) << "the dry run refuses alike";
        EXPECT_EQ(hash, Sha256(image));
    }
}

// The boot sector counts the volume's own sectors in 32 bits: 2 TB of 512-byte
// sectors, 16 TB of 4096-byte ones. The length is what the system reports
// (an image of 16 TiB does not fit on ext4), the volume a small real one.
TEST_F(ConvertTest, VolumeLengthsPastTheBootSectorsCountAreRefused) {
    const struct {
        const char* why;
        uint32_t bytesPerSector;
        uint64_t sectors;  // of 512 bytes
        const char* message;  // null: not refused for its length
    } kCases[] = {
        {"2 TiB of 512-byte sectors", 512, uint64_t{1} << 32, "The coverting volume cannot more than 2TB."},
        {"16 TiB of 4096-byte sectors", 4096, uint64_t{1} << 35, "The coverting volume cannot more than 16TB."},
        {"16 TiB less one 4096-byte sector", 4096, (uint64_t{1} << 35) - 8, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const fs::path image = dir.path() / "length.img";
        fs::remove(image);
        const Command make = RunTool("truncate -s 300M " + Quote(image.string()) + " && mkntfs -f -q -F -T -s " +
                                     std::to_string(c.bytesPerSector) + " -c 4096 " + Quote(image.string()));
        ASSERT_EQ(0, make.exitCode) << make.output;
        std::string whyNot;
        VolumeHandle handle = OpenVolumePath(image.string(), false, &whyNot);
        ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
        CVolumeDevice device(handle, 0);
        VolumeShape shape;
        shape.sectors = static_cast<int64_t>(c.sectors);
        shape.geometry.BytesPerSector = 512;
        std::wstring message;
        try {
            PlanNtfsToFat32(nullptr, device, shape);
        } catch (const SimpleException& e) {
            message = e.message;
        }
        ReleaseVolume(handle);
        if (c.message)
            EXPECT_EQ(AnsiToWide(c.message), message);
        else
            EXPECT_EQ(std::wstring::npos, message.find(L"cannot more than")) << WideToAnsi(message);
    }
}

// The dry run counts the new clusters that holes and decompressed data take.
// The counts come from the sizes the volumes' make.sh scripts give (512-byte
// clusters; plain.txt lies far behind the system area and stays in place,
// and the root and the one folder take a cluster each).
TEST_F(ConvertTest, ClustersNeededIncludeHolesAndDecompressedData) {
    const auto clusters = [](uint64_t bytes) { return (bytes + 511) / 512; };
    const struct {
        const char* volume;
        uint64_t needed;
    } kCases[] = {
        // 1 MiB with 8192 bytes written at its start and 4096 at 255 * 4096.
        {"sparse", clusters(1 << 20) - clusters(8192) - clusters(4096) + 2},
        // 60000 bytes of text, compressed.
        {"compressed", clusters(60000) + 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.volume);
        const fs::path image = Unpack(kSource / "tests/e2e/volumes" / c.volume / "volume.img.xz",
                                      dir.path() / "planned.img");
        ConversionTotals totals;
        ASSERT_NO_FATAL_FAILURE(DryRun(image, &totals));
        EXPECT_EQ(c.needed, totals.clustersNeeded);
        EXPECT_EQ(512u, totals.clusterBytes);
    }
}

}  // namespace
