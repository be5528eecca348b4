// The FAT32 reader against tools nobody here wrote, on volumes made by
// mkfs.fat and filled with mtools: The Sleuth Kit's listing (paths, sizes,
// times), its file contents and sector runs, mtools' attributes, and
// fsck.fat's count of used clusters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "engine/fat32/FatVolumeReader.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "tests/fat32/FatImages.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

const char kNoTime[] = "0000-00-00 00:00:00";

std::string Utf8Path(const FatTree& tree, uint32_t index) {
    const std::wstring path = tree.Path(index);
    return Utf16ToUtf8(path.data(), path.size());
}

std::string DosText(uint16_t date, uint16_t time, unsigned extraSeconds = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980u + (date >> 9), (date >> 5) & 15u,
                  date & 31u, time >> 11, (time >> 5) & 63u, (time & 31u) * 2 + extraSeconds);
    return text;
}

// One line of `fls -r -p -l`: type, path, and the four times and the size.
struct TskEntry {
    std::string inode;
    bool directory;
    std::string written, accessed, created;
    uint64_t size;
};

std::map<std::string, TskEntry> TskListing(const fs::path& image) {
    const Command fls = RunTool("TZ=UTC fls -r -p -l " + Quote(image.string()));
    EXPECT_EQ(0, fls.exitCode) << fls.output;
    std::map<std::string, TskEntry> entries;
    std::istringstream lines(fls.output);
    std::string line;
    // "r/r 6:\tpath\tmtime (UTC)\tatime (UTC)\tctime (UTC)\tcrtime (UTC)\tsize\tuid\tgid"
    static const std::regex form("^(.)/. (\\*? ?)([0-9]+):\t(.*)\t(.{19}) \\(UTC\\)\t(.{19}) \\(UTC\\)\t.{19} "
                                 "\\(UTC\\)\t(.{19}) \\(UTC\\)\t([0-9]+)\t[0-9]+\t[0-9]+$");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, form) || !match[2].str().empty() || line[0] == 'v' || line[0] == 'V' ||
            match[4].str().find("(Volume Label Entry)") != std::string::npos)
            continue;  // deleted entries, TSK's virtual files and the label
        entries[match[4]] = TskEntry{match[3], line[0] == 'd', match[5], match[6], match[7],
                                     std::stoull(match[8])};
    }
    return entries;
}

// The file's bytes through its runs, as a converter would place them.
std::string ReadThroughRuns(CVolumeDevice* device, const FatVolume& volume, uint32_t index) {
    const FatItem& item = volume.tree.Item(index);
    std::string bytes;
    for (uint32_t r = 0; r < item.runCount; ++r) {
        const FatRun run = volume.tree.Runs(index)[r];
        const uint64_t sectors = uint64_t{run.clusterCount} * volume.boot.clusterBytes / 512;
        std::string part(sectors * 512, '\0');
        EXPECT_TRUE(device->ReadSectors(&part[0], volume.boot.ClusterSector512(run.firstCluster), sectors));
        bytes += part;
    }
    bytes.resize(item.size);
    return bytes;
}

// istat's sector runs ("Starting address: S, length: L") in the volume's
// sectors, against the reader's runs.
std::string TskRuns(const fs::path& image, const std::string& inode) {
    const Command istat = RunTool("istat -r " + Quote(image.string()) + " " + inode);
    std::string runs;
    static const std::regex form("Starting address: ([0-9]+), length: ([0-9]+)");
    for (std::sregex_iterator at(istat.output.begin(), istat.output.end(), form), end; at != end; ++at)
        runs += (*at)[1].str() + "+" + (*at)[2].str() + " ";
    return runs;
}

// The reader's runs in the same form; istat counts only the sectors that
// hold the file's bytes, so the last run is cut there too.
std::string ReaderRuns(const FatVolume& volume, uint32_t index) {
    std::string runs;
    const uint64_t perCluster = volume.boot.sectorsPerCluster;
    uint64_t sectorsLeft = (uint64_t{volume.tree.Item(index).size} + volume.boot.bytesPerSector - 1) /
                           volume.boot.bytesPerSector;
    for (uint32_t r = 0; r < volume.tree.Item(index).runCount; ++r) {
        const FatRun run = volume.tree.Runs(index)[r];
        const uint64_t sectors = std::min<uint64_t>(run.clusterCount * perCluster, sectorsLeft);
        sectorsLeft -= sectors;
        runs += std::to_string(volume.boot.ClusterSector512(run.firstCluster) / volume.boot.sectorRatio) + "+" +
                std::to_string(sectors) + " ";
    }
    return runs;
}

// mattrib's letters for every path: "::/path" after columns of A, S, H, R.
std::map<std::string, std::string> MtoolsAttributes(const fs::path& image) {
    const Command mattrib = RunTool("mtools_skip_check=1 mattrib -/ -i " + Quote(image.string()) + " ::");
    std::map<std::string, std::string> attributes;
    std::istringstream lines(mattrib.output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find("::/");
        if (at == std::string::npos || at + 3 >= line.size())
            continue;
        std::string letters;
        for (char c : line.substr(0, at))
            if (c != ' ')
                letters += c;
        attributes[line.substr(at + 3)] = letters;
    }
    return attributes;
}

std::string ReaderAttributes(uint8_t attributes) {
    std::string letters;
    if (attributes & 0x20) letters += 'A';
    if (attributes & 0x04) letters += 'S';
    if (attributes & 0x02) letters += 'H';
    if (attributes & 0x01) letters += 'R';
    return letters;
}

class FatReaderOracleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FatReaderOracleTest, ReadsWhatTheToolsRead) {
    if (!HaveFatTools())
        GTEST_SKIP() << "dosfstools, mtools, sleuthkit or xz missing";
    TempDir dir;
    const fs::path image = UnpackFatVolume(GetParam(), dir.path());
    std::string whyNot;
    const VolumeHandle handle = OpenVolumePath(image.string(), false, &whyNot);
    ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
    CVolumeDevice device(handle, 0);
    std::unique_ptr<FatVolume> volume;
    try {
        volume = ReadFatVolume(&device);
    } catch (const SimpleException& error) {
        FAIL() << Utf16ToUtf8(error.message.data(), error.message.size());
    }
    EXPECT_TRUE(FatStateRefusal(*volume).empty());
    EXPECT_FALSE(volume->Dirty());
    EXPECT_FALSE(volume->fatCopies.differ);

    // Every item TSK lists, with its size and times, and no other.
    std::map<std::string, TskEntry> tsk = TskListing(image);
    const bool manyFiles = volume->tree.ItemCount() > 1000;
    const std::map<std::string, std::string> attributes = MtoolsAttributes(image);
    size_t compared = 0;
    for (uint32_t index = 1; index < volume->tree.ItemCount(); ++index) {
        const FatItem& item = volume->tree.Item(index);
        std::string path = Utf8Path(volume->tree, index);
        auto found = tsk.find(path);
        // TSK cuts names of more than 245 bytes in its listing.
        if (found == tsk.end())
            for (auto entry = tsk.begin(); entry != tsk.end(); ++entry)
                if (entry->first.size() > 240 && path.compare(0, entry->first.size(), entry->first) == 0)
                    found = entry;
        ASSERT_NE(found, tsk.end()) << path << " is not in TSK's listing";
        const TskEntry entry = found->second;
        tsk.erase(found);
        SCOPED_TRACE(path);
        EXPECT_EQ(entry.directory, item.IsDirectory());
        // TSK shows no time past 2037 (mdir's is checked below).
        if (entry.written != kNoTime || (item.times.writeDate >> 9) < 2038 - 1980) {
            EXPECT_EQ(entry.written, DosText(item.times.writeDate, item.times.writeTime));
            EXPECT_EQ(entry.accessed, DosText(item.times.accessDate, 0));
            EXPECT_EQ(entry.created,
                      DosText(item.times.createDate, item.times.createTime, item.times.createTenths / 100));
        }
        if (!item.IsDirectory()) {
            EXPECT_EQ(entry.size, item.size);
            if (!manyFiles || index % 500 == 0) {
                const Command icat = RunTool("icat " + Quote(image.string()) + " " + entry.inode);
                EXPECT_EQ(icat.output, ReadThroughRuns(&device, *volume, index));
                if (item.size > 0) {
                    EXPECT_EQ(TskRuns(image, entry.inode), ReaderRuns(*volume, index));
                }
            }
        }
        // mtools cuts characters outside the BMP in what it prints.
        const auto letters = attributes.find(path);
        if (letters != attributes.end()) {
            EXPECT_EQ(letters->second, ReaderAttributes(item.attributes));
        } else {
            EXPECT_NE(path.find("\xF0"), std::string::npos) << "not in mattrib's listing";
        }
        ++compared;
    }
    for (const auto& left : tsk)
        ADD_FAILURE() << left.first << " is listed by TSK only";
    EXPECT_GT(compared, 5u);
    // Held without waste: an item's record, its name once and its runs
    // (names here are at most 21 units).
    if (std::string(GetParam()) == "folder20k") {
        EXPECT_LT(volume->tree.MemoryBytes(), volume->tree.ItemCount() * 128);
    }
    if (std::string(GetParam()) == "mixed") {
        const Command mdir = RunTool("mtools_skip_check=1 mdir -i " + Quote(image.string()) + " ::/Times");
        for (uint32_t index = 1; index < volume->tree.ItemCount(); ++index)
            if (Utf8Path(volume->tree, index) == "Times/LAST.TXT") {
                EXPECT_NE(mdir.output.find(DosText(volume->tree.Item(index).times.writeDate, 0).substr(0, 10) + "  " +
                                           "23:59"),
                          std::string::npos)
                    << mdir.output;
            }
    }

    // fsck.fat finds nothing wrong and counts as many clusters in use.
    const Command fsck = RunTool("fsck.fat -n " + Quote(image.string()));
    EXPECT_EQ(0, fsck.exitCode) << fsck.output;
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(fsck.output, counts, std::regex("([0-9]+)/([0-9]+) clusters"))) << fsck.output;
    EXPECT_EQ(std::stoull(counts[2]), volume->boot.clusterCount);
    EXPECT_EQ(std::stoull(counts[1]), volume->boot.clusterCount - volume->freeClusters);
    EXPECT_EQ(0u, volume->lostClusters);

    // fsstat's geometry: sector and cluster size, the first data sector (odd
    // on the misaligned volume), the cluster range, FSInfo's free count.
    const Command fsstat = RunTool("fsstat " + Quote(image.string()));
    const FatBootRecord& boot = volume->boot;
    for (const std::string& line :
         {"Sector Size: " + std::to_string(boot.bytesPerSector), "Cluster Size: " + std::to_string(boot.clusterBytes),
          "* Data Area: " + std::to_string(boot.firstDataSector512 / boot.sectorRatio) + " - ",
          "Total Cluster Range: 2 - " + std::to_string(boot.clusterCount + 1),
          "Free Sector Count (FS Info): " + std::to_string(uint64_t{volume->fsInfoFreeClusters} * boot.sectorsPerCluster)})
        EXPECT_NE(fsstat.output.find(line), std::string::npos) << line << "\n" << fsstat.output;
    EXPECT_EQ(std::string(GetParam()) == "misaligned", !boot.DataAreaAligned());
    EXPECT_TRUE(volume->fsInfoValid);
    EXPECT_FALSE(volume->backupBootDiffers);

    // minfo's serial number and label.
    const Command minfo = RunTool("mtools_skip_check=1 minfo -i " + Quote(image.string()) + " ::");
    char serial[32];
    std::snprintf(serial, sizeof serial, "serial number: %08X", volume->serial);
    EXPECT_NE(minfo.output.find(serial), std::string::npos) << minfo.output;
    const std::string label = Utf16ToUtf8(std::wstring(volume->label.begin(), volume->label.end()).data(),
                                          volume->label.size());
    EXPECT_NE(minfo.output.find("disk label=\"" + label), std::string::npos) << minfo.output;
    ReleaseVolume(handle);
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatReaderOracleTest,
                         ::testing::Values("mixed", "clusters64k", "sectors4k", "misaligned", "folder20k"));

}  // namespace
