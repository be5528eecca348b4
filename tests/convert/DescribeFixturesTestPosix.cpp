// The FAT32 fixture volumes (mkfs.fat and mtools) described as NTFS input:
// every file's LCN runs, read from the image, give the bytes mtools copies
// out of the FAT32 volume, its DOS names find it for mtools, and the NTFS
// writer plans every volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "engine/convert/fat32_to_ntfs/DescribeVolume.h"
#include "engine/convert/fat32_to_ntfs/NtfsClusterSize.h"
#include "engine/ntfs/NtfsVolumeWriter.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "tests/convert/RunsText.h"
#include "tests/fat32/FatImages.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const std::u16string& units) {
    const std::wstring wide = Utf16ToWide(units);
    return Utf16ToUtf8(wide.data(), wide.size());
}

std::string BytesThroughRuns(CVolumeDevice& device, const ntfs::WriteItem& file, uint32_t clusterBytes) {
    std::string bytes;
    for (const ntfs::ClusterRun& run : file.runs) {
        std::string part(run.count * clusterBytes, '\0');
        EXPECT_TRUE(device.ReadSectors(&part[0], run.lcn * clusterBytes / 512, part.size() / 512));
        bytes += part;
    }
    EXPECT_GE(bytes.size(), file.size);
    bytes.resize(file.size);
    return bytes;
}

struct Described {
    const ntfs::WriteItem* item;
    std::string path;     // long names, as mtools writes them out
    std::string dosPath;  // the names a DOS program would use
};

std::vector<Described> Flatten(const ntfs::WriteItem& root) {
    std::vector<Described> items;
    std::vector<Described> stack{{&root, "", ""}};
    while (!stack.empty()) {
        const Described folder = stack.back();
        stack.pop_back();
        for (const ntfs::WriteItem& child : folder.item->children) {
            const std::string dos = Utf8(child.dosName.empty() ? child.name : child.dosName);
            Described d{&child, folder.path + "/" + Utf8(child.name), folder.dosPath + "/" + dos};
            items.push_back(d);
            if (child.isDirectory)
                stack.push_back(d);
        }
    }
    return items;
}

// Reads the image with the FAT32 reader and hands the volume to body.
template <typename Body>
void WithFatVolume(const fs::path& image, Body body) {
    std::string whyNot;
    const VolumeHandle handle = OpenVolumePath(image.string(), false, &whyNot);
    ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
    {
        CVolumeDevice device(handle, 0);
        try {
            const std::unique_ptr<FatVolume> volume = ReadFatVolume(&device);
            body(*volume, device);
        } catch (const SimpleException& error) {
            ADD_FAILURE() << Utf16ToUtf8(error.message.data(), error.message.size());
        }
    }
    ReleaseVolume(handle);
}

class DescribeFixturesTest : public ::testing::TestWithParam<const char*> {};

uint32_t Le(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

void PutLe32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

bool Covers(const std::vector<ntfs::ClusterRun>& runs, uint64_t lcn) {
    for (const ntfs::ClusterRun& run : runs)
        if (lcn >= run.lcn && lcn - run.lcn < run.count)
            return true;
    return false;
}

// mkfs.fat on an image writes no hidden sectors: the fixture gets some, in
// the boot sector and its backup, as a partition would have them. Patched
// in place: clusters64k's image is 4 GiB, sparse.
void SetHiddenSectors(const fs::path& image, uint32_t hidden) {
    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    std::string boot(512, '\0');
    file.read(&boot[0], boot.size());
    std::string field(4, '\0');
    PutLe32(field, 0, hidden);
    for (uint64_t sector : {uint64_t{0}, uint64_t{Le(boot, 0x32, 2)}}) {
        file.seekp(static_cast<std::streamoff>(sector * Le(boot, 11, 2) + 0x1C));
        file.write(field.data(), field.size());
    }
    ASSERT_TRUE(file.good());
}

// "heads: 8" and the like from the boot sector part of minfo's report.
uint32_t MinfoNumber(const std::string& report, const std::string& field) {
    const size_t bootPart = report.find("bootsector information");
    const size_t at = report.find(field + ": ", bootPart);
    EXPECT_NE(std::string::npos, at) << field << "\n" << report;
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(report.substr(at + field.size() + 2)));
}

TEST_P(DescribeFixturesTest, RunsHoldWhatMtoolsReadsAndTheWriterPlansIt) {
    if (!HaveFatTools())
        GTEST_SKIP() << "dosfstools, mtools, sleuthkit or xz missing";
    TempDir dir;
    const fs::path image = UnpackFatVolume(GetParam(), dir.path());
    SetHiddenSectors(image, 2048);
    const Command minfo = RunTool("mtools_skip_check=1 minfo -i " + Quote(image.string()) + " ::");
    ASSERT_EQ(0, minfo.exitCode) << minfo.output;
    WithFatVolume(image, [&](const FatVolume& volume, CVolumeDevice& device) {
        const FatBootRecord& boot = volume.boot;
        const NtfsClusterChoice choice =
            ChooseNtfsClusterSize(boot.sectorsPerCluster, boot.firstDataSector512 / boot.sectorRatio);
        const uint32_t clusterBytes = choice.sectorsPerCluster * boot.bytesPerSector;
        EXPECT_EQ(std::string(GetParam()) != "misaligned", choice.keepsFatSize);
        const FatToNtfsDescription description =
            DescribeFatVolume(volume, clusterBytes, static_cast<uint64_t>(device.QuerySectorCount()));
        const NtfsVolumePlan plan = PlanNtfsVolume(description.input);
        EXPECT_EQ(clusterBytes, plan.geometry.bytesPerCluster);
        EXPECT_EQ(2048u, MinfoNumber(minfo.output, "hidden sectors"));
        EXPECT_EQ(MinfoNumber(minfo.output, "hidden sectors"), plan.geometry.hiddenSectors);
        EXPECT_EQ(MinfoNumber(minfo.output, "heads"), plan.geometry.heads);
        EXPECT_EQ(MinfoNumber(minfo.output, "sectors per track"), plan.geometry.sectorsPerTrack);
        EXPECT_EQ(MinfoNumber(minfo.output, "sector size"), plan.geometry.bytesPerSector);
        for (const std::wstring& note : description.notes)
            ADD_FAILURE() << "a clean mtools volume needs no decision: " << Utf16ToUtf8(note.data(), note.size());

        // Every file mtools copies out, compared with the bytes its runs hold.
        const fs::path out = dir.path() / "out";
        fs::create_directory(out);
        const Command copy = RunTool("cd " + Quote(out.string()) + " && mtools_skip_check=1 mcopy -s -n -i " +
                                     Quote(image.string()) + " '::/*' .");
        ASSERT_EQ(0, copy.exitCode) << copy.output;
        size_t copied = 0;
        for (const auto& entry : fs::recursive_directory_iterator(out))
            copied += entry.is_regular_file() ? 1 : 0;
        size_t files = 0, byDosPath = 0;
        for (const Described& d : Flatten(description.input.root)) {
            if (d.item->isDirectory)
                continue;
            ++files;
            SCOPED_TRACE(d.path);
            const std::string bytes = BytesThroughRuns(device, *d.item, clusterBytes);
            const fs::path copiedFile = out / fs::u8path(d.path.substr(1));
            // mtools writes names beyond the BMP cut to 16 bits: those
            // files, and a sample of the rest, are fetched by DOS path.
            const bool cut = !fs::exists(copiedFile);
            if (cut || files % 97 == 1) {
                const Command cat = RunTool("mtools_skip_check=1 mcopy -n -i " + Quote(image.string()) + " " +
                                            Quote("::" + d.dosPath) + " -");
                EXPECT_EQ(0, cat.exitCode) << d.dosPath << ": " << cat.output;
                EXPECT_EQ(cat.output, bytes) << d.dosPath;
                ++byDosPath;
            }
            if (!cut) {
                EXPECT_EQ(ReadWholeFile(copiedFile), bytes);
            }
        }
        EXPECT_EQ(copied, files);
        EXPECT_GT(byDosPath, 0u);
    });
}

// Clusters the FAT marks bad, and one lost (in use, in no chain), patched
// into free clusters of mixed: listed apart and kept in use (fsck.fat
// finds the lost one).
TEST(DescribeFixturesTest, BadAndLostClustersStayInUse) {
    if (!HaveFatTools())
        GTEST_SKIP() << "dosfstools, mtools, sleuthkit or xz missing";
    TempDir dir;
    const fs::path image = UnpackFatVolume("mixed", dir.path());
    std::string bytes = ReadWholeFile(image);
    const uint32_t sectorBytes = Le(bytes, 11, 2);
    const uint64_t reserved = uint64_t{Le(bytes, 14, 2)} * sectorBytes;
    const uint64_t fatBytes = uint64_t{Le(bytes, 36, 4)} * sectorBytes;
    const uint64_t dataStart = reserved + static_cast<uint8_t>(bytes[16]) * fatBytes;
    const uint32_t clusterBytes = sectorBytes * static_cast<uint8_t>(bytes[13]);
    const uint32_t last = static_cast<uint32_t>((bytes.size() - dataStart) / clusterBytes) + 1;
    const struct {
        uint32_t cluster, entry;
    } kMarks[] = {{last - 2, 0x0FFFFFF7}, {last - 1, 0x0FFFFFF7}, {last - 7, 0x0FFFFFF7}, {last - 20, 0x0FFFFFFF}};
    for (const auto& mark : kMarks)
        for (uint64_t fat = reserved; fat < dataStart; fat += fatBytes) {
            ASSERT_EQ(0u, Le(bytes, fat + 4 * mark.cluster, 4)) << "cluster " << mark.cluster << " is free";
            PutLe32(bytes, fat + 4 * mark.cluster, mark.entry);
        }
    WriteWholeFile(image, bytes);
    const Command fsck = RunTool("fsck.fat -n -v " + Quote(image.string()));
    EXPECT_NE(std::string::npos, fsck.output.find("Reclaimed 1 unused cluster")) << fsck.output;

    WithFatVolume(image, [&](const FatVolume& volume, CVolumeDevice& device) {
        const FatToNtfsDescription description =
            DescribeFatVolume(volume, clusterBytes, static_cast<uint64_t>(device.QuerySectorCount()));
        const uint64_t lcn = dataStart / clusterBytes - 2;  // 512-byte clusters: LCN = data LCN + cluster - 2
        EXPECT_EQ(RunsText({{lcn + last - 7, 1}, {lcn + last - 2, 2}}), RunsText(description.badClusters));
        for (const auto& mark : kMarks)
            EXPECT_TRUE(Covers(description.input.inUse, lcn + mark.cluster)) << mark.cluster;
        std::string notes;
        for (const std::wstring& note : description.notes)
            notes += Utf16ToUtf8(note.data(), note.size()) + "\n";
        EXPECT_NE(std::string::npos, notes.find("3 clusters the FAT marks bad")) << notes;
        EXPECT_NE(std::string::npos, notes.find("1 clusters the FAT marks used but no file holds")) << notes;
        EXPECT_NO_THROW(PlanNtfsVolume(description.input));
    });
}

INSTANTIATE_TEST_SUITE_P(Volumes, DescribeFixturesTest,
                         ::testing::Values("mixed", "clusters64k", "sectors4k", "misaligned", "folder20k"));

}  // namespace
