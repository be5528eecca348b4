// FAT32 images laid out by our boot sector and directory entries, read back
// by dosfstools and mtools.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "engine/fat32/BootSector.h"
#include "engine/fat32/DirEntry.h"
#include "engine/fat32/ShortName.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolRun.h"

using namespace fat32;

namespace {

// 2009-07-15 12:00:00 UTC.
const uint64_t kJuly2009 = 128921328000000000ULL;
const NtfsTimes kTimes = {kJuly2009, kJuly2009, kJuly2009};
const uint32_t kArchive = 0x20;
const uint32_t kDirectoryName = 0x10000000;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// A sparse image file written sector by sector.
class Image {
public:
    Image(const std::filesystem::path& path, uint64_t sectors) : path_(path) {
        std::ofstream(path, std::ios::binary).close();
        std::filesystem::resize_file(path, sectors * kSectorSize);
        file_.open(path, std::ios::binary | std::ios::in | std::ios::out);
    }
    void Write(uint64_t sector, const void* bytes, size_t length) {
        file_.seekp(static_cast<std::streamoff>(sector * kSectorSize));
        file_.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(length));
    }
    void Close() { file_.close(); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
    std::fstream file_;
};

// The FAT32 structures of a volume: boot sector and backup, FSInfo, both FATs
// and the given cluster contents.
struct Fat32Builder {
    Fat32Geometry geometry;
    SectorImage boot;
    std::vector<uint32_t> fat;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> clusters;

    explicit Fat32Builder(uint32_t sectorsPerCluster, uint32_t totalSectors)
        : geometry(ComputeFat32Geometry(sectorsPerCluster, totalSectors)),
          boot(BuildFat32BootSector(sectorsPerCluster, totalSectors, 63, 255, 512)) {
        fat = {kFatEntry0, kFatEntry1};
    }
    uint32_t ClusterBytes() const { return geometry.sectorsPerCluster * kSectorSize; }
    // One-cluster chain at the given cluster.
    void Put(uint32_t cluster, std::vector<uint8_t> bytes) {
        if (fat.size() <= cluster)
            fat.resize(cluster + 1, kFatFree);
        fat[cluster] = kEndOfChain;
        bytes.resize(ClusterBytes(), 0);
        clusters.emplace_back(cluster, bytes);
    }
    void WriteTo(Image& image) const {
        image.Write(0, boot.data(), boot.size());
        image.Write(kBackupBootSector, boot.data(), boot.size());
        SectorImage fsInfo = BuildFat32FsInfoSector();
        image.Write(kFsInfoSector, fsInfo.data(), fsInfo.size());
        std::vector<uint8_t> fatBytes(((fat.size() * 4 + kSectorSize - 1) / kSectorSize) * kSectorSize, 0);
        for (size_t i = 0; i < fat.size(); ++i)
            putLe32(&fatBytes[i * 4], fat[i]);
        image.Write(geometry.reservedSectors, fatBytes.data(), fatBytes.size());
        image.Write(geometry.reservedSectors + geometry.sectorsPerFat, fatBytes.data(), fatBytes.size());
        for (const auto& cluster : clusters)
            image.Write(geometry.firstDataSector + uint64_t(cluster.first - 2) * geometry.sectorsPerCluster,
                        cluster.second.data(), cluster.second.size());
    }
};

void Append(std::vector<uint8_t>& dir, const std::vector<uint8_t>& bytes) {
    dir.insert(dir.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> EntrySet(const std::wstring& longName, const ShortNameField& shortName, uint32_t flags,
                              uint32_t cluster, uint32_t size) {
    uint8_t entry[32];
    uint8_t checksum = EncodeShortEntry(shortName, flags, kTimes, cluster, size, entry);
    const std::u16string units = WideToUtf16(longName);
    return BuildEntrySet(entry, checksum, units.data(), units.size());
}

uint64_t Number(const std::string& text, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern)))
        return ~0ull;
    return std::stoull(match[1].str());
}

class Fat32OracleTest : public testing::TestWithParam<std::pair<uint32_t, uint64_t>> {};

// An empty volume: only the root directory at cluster 2.
TEST_P(Fat32OracleTest, EmptyVolumePassesFsckAndMtools) {
    const uint32_t s = GetParam().first;
    const uint64_t sectors = GetParam().second;
    TempDir dir;
    Image image(dir.path() / "empty.img", sectors);
    Fat32Builder fat32(s, static_cast<uint32_t>(sectors));
    fat32.Put(kRootCluster, {});
    fat32.WriteTo(image);
    image.Close();

    Command fsck = RunTool("fsck.fat -n " + Quote(image.Path()));
    EXPECT_TRUE(fsck.exitCode == 0 || fsck.exitCode == 1) << fsck.output;
    EXPECT_EQ(std::vector<std::string>(), UnexpectedFsckLines(fsck.output)) << fsck.output;
    EXPECT_EQ(fat32.geometry.clusterCount - 1, Number(fsck.output, R"(should be (\d+)\))"));
    EXPECT_EQ(1u, Number(fsck.output, R"(0 files, (\d+)/\d+ clusters)")) << "only the root in use";

    Command verbose = RunTool("fsck.fat -n -v " + Quote(image.Path()));
    EXPECT_EQ(fat32.geometry.clusterCount, Number(verbose.output, R"((\d+) data clusters)")) << verbose.output;
    EXPECT_EQ(uint64_t(fat32.geometry.firstDataSector),
              Number(verbose.output, R"(Data area starts at byte \d+ \(sector (\d+)\))"));
    EXPECT_EQ(uint64_t(fat32.geometry.sectorsPerFat), Number(verbose.output, R"(\(= (\d+) sectors\))"));

    Command mdir = RunTool("mdir -i " + Quote(image.Path()) + " ::");
    EXPECT_EQ(0, mdir.exitCode) << mdir.output;
    // Every cluster but the root's is free, counted from the FAT itself.
    uint64_t freeBytes = uint64_t(fat32.geometry.clusterCount - 1) * fat32.ClusterBytes();
    EXPECT_EQ(freeBytes, Number(std::regex_replace(mdir.output, std::regex(" "), ""), R"((\d+)bytesfree)"))
        << mdir.output;
}

// A root with a label, a file with a long name and a subdirectory with its
// dot entries and an item whose DOS name NTFS kept: the entries, checksums
// and times as dosfstools and mtools read them.
TEST(Fat32OracleEntriesTest, DirectoriesReadBack) {
    TempDir dir;
    const uint32_t sectors = 131072;
    Image image(dir.path() / "tree.img", sectors);
    Fat32Builder fat32(1, sectors);

    std::vector<DirectoryItemName> rootNames = {{L"Long File Name.txt", L""}, {L"Sub Folder", L""}};
    std::vector<ShortNameField> rootShort = AssignShortNames(rootNames);
    std::vector<uint8_t> root(32);
    EncodeVolumeLabelEntry("DATA", 4, kJuly2009, root.data());
    Append(root, EntrySet(rootNames[0].longName, rootShort[0], kArchive, 3, 6));
    Append(root, EntrySet(rootNames[1].longName, rootShort[1], kDirectoryName, 4, 0));
    fat32.Put(kRootCluster, root);
    fat32.Put(3, {'h', 'e', 'l', 'l', 'o', '\n'});

    uint8_t subEntry[32];
    EncodeShortEntry(rootShort[1], kDirectoryName, kTimes, 4, 0, subEntry);
    std::vector<uint8_t> sub(64);
    MakeDotEntriesFromEntry(subEntry, 0, sub.data());
    std::vector<ShortNameField> subShort = AssignShortNames(std::vector<DirectoryItemName>{{L"readme.txt", L"README.TXT"}});
    Append(sub, EntrySet(L"readme.txt", subShort[0], kArchive | 0x01, 0, 0));
    fat32.Put(4, sub);
    fat32.WriteTo(image);
    image.Close();

    Command fsck = RunTool("fsck.fat -n " + Quote(image.Path()));
    EXPECT_EQ(std::vector<std::string>(), UnexpectedFsckLines(fsck.output)) << fsck.output;
    EXPECT_EQ(4u, Number(fsck.output, R"((\d+) files, )")) << "three items and the root";
    EXPECT_EQ(3u, Number(fsck.output, R"(files, (\d+)/)")) << "root, file and subdirectory";

    Command listing = RunTool("mdir -/ -i " + Quote(image.Path()) + " ::");
    EXPECT_EQ(0, listing.exitCode) << listing.output;
    EXPECT_NE(std::string::npos, listing.output.find("Volume in drive : is DATA")) << listing.output;
    // The short name, size and time beside the long name mean the checksum matched.
    EXPECT_TRUE(std::regex_search(listing.output, std::regex(R"(LONGFI~1 TXT +6 2009-07-1[56] +\d+:\d+ +Long File Name\.txt)")))
        << listing.output;
    EXPECT_TRUE(std::regex_search(listing.output, std::regex(R"(SUBFOL~1 +<DIR> .*Sub Folder)"))) << listing.output;
    EXPECT_TRUE(std::regex_search(listing.output, std::regex(R"(README +TXT +0 .*readme\.txt)"))) << listing.output;

    Command content = RunTool("mtype -i " + Quote(image.Path()) + " '::/Long File Name.txt'");
    EXPECT_EQ("hello\n", content.output);
    Command attributes = RunTool("mattrib -i " + Quote(image.Path()) + " '::/Sub Folder/readme.txt'");
    EXPECT_TRUE(std::regex_search(attributes.output, std::regex(R"(^ *A +R +::/Sub Folder/readme\.txt)"))) << attributes.output;
}

INSTANTIATE_TEST_SUITE_P(Sizes, Fat32OracleTest,
                         testing::Values(std::make_pair(1u, 131072ull),       // 64 MiB, 512-byte clusters
                                         std::make_pair(8u, 2097152ull),      // 1 GiB, 4 KiB clusters
                                         std::make_pair(8u, 2097151ull),      // one sector short of a cluster
                                         std::make_pair(128u, 16777216ull))); // 8 GiB, 64 KiB clusters

}  // namespace
