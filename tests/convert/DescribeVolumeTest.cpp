// A FAT32 volume, built in memory as the reader hands it out, described as
// the NTFS writer's input: file runs in NTFS clusters, the clusters kept in
// use, the FAT32 structures, names NTFS would not tell apart, geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "engine/convert/fat32_to_ntfs/DescribeVolume.h"
#include "engine/ntfs/NtfsVolumeWriter.h"
#include "tests/convert/RunsText.h"
#include "tests/convert/TestFatVolume.h"

using ntfs::ClusterRun;

namespace {

std::string Narrow(const std::wstring& text) { return Utf16ToUtf8(text.data(), text.size()); }

std::string Refusal(const FatVolume& volume, uint32_t ntfsClusterBytes, uint64_t sectors512) {
    try {
        DescribeFatVolume(volume, ntfsClusterBytes, sectors512);
    } catch (const SimpleException& error) {
        EXPECT_EQ(SimpleException::kUserMessage, error.code);
        return Narrow(error.message);
    }
    return "";
}

TEST(DescribeVolumeTest, FileRunsAreTheFatClustersAsNtfsClusters) {
    const struct {
        const char* why;
        uint32_t bytesPerSector, sectorsPerCluster;
        uint64_t firstDataSector512;
        uint32_t ntfsClusterBytes;
        uint32_t size;
        std::vector<FatRun> fatRuns;
        std::vector<ClusterRun> runs;   // the file's, in LCNs
        std::vector<ClusterRun> inUse;  // everything else kept in use
    } kCases[] = {
        {"aligned, one run", 512, 8, 32768, 4096, 10000, {{5, 3}}, {{4099, 3}}, {{2, 4095}}},
        {"aligned, fragmented", 512, 8, 32768, 4096, 12000, {{9, 1}, {5, 2}}, {{4103, 1}, {4099, 2}}, {{2, 4095}}},
        {"chain longer than its size: the rest stays in use", 512, 8, 32768, 4096, 4096, {{5, 3}}, {{4099, 1}},
         {{2, 4095}, {4100, 2}}},
        {"empty file", 512, 8, 32768, 4096, 0, {}, {}, {{2, 4095}}},
        {"misaligned data area, 512-byte NTFS clusters", 512, 2, 2049, 512, 1500, {{10, 2}}, {{2065, 3}},
         {{16, 2035}, {2068, 1}}},
        {"64 KiB FAT clusters, 8 KiB NTFS clusters", 512, 128, 8208, 8192, 70000, {{3, 2}}, {{521, 9}},
         {{1, 520}, {530, 7}}},
        {"4096-byte sectors", 4096, 1, 8240, 4096, 9000, {{7, 2}, {3, 1}}, {{1035, 2}, {1031, 1}},
         {{2, 1029}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        TestVolume test(c.bytesPerSector, c.sectorsPerCluster, c.firstDataSector512, 20000);
        test.File(u"file.bin", c.size, c.fatRuns);
        const FatToNtfsDescription description = DescribeFatVolume(test.volume, c.ntfsClusterBytes, test.Sectors());
        ASSERT_EQ(1u, description.input.root.children.size());
        const ntfs::WriteItem& file = description.input.root.children[0];
        EXPECT_EQ(c.size, file.size);
        EXPECT_FALSE(file.resident);
        EXPECT_EQ(RunsText(c.runs), RunsText(file.runs));
        EXPECT_EQ(RunsText(c.inUse), RunsText(description.input.inUse));
        // The writer takes it: runs cover exactly the size, nothing shared.
        try {
            const NtfsVolumePlan plan = PlanNtfsVolume(description.input);
            EXPECT_EQ(c.ntfsClusterBytes, plan.geometry.bytesPerCluster);
        } catch (const SimpleException& error) {
            ADD_FAILURE() << Narrow(error.message);
        }
    }
}

TEST(DescribeVolumeTest, FatStructuresBadAndLostClustersStayInUse) {
    // 4 KiB clusters: $Boot takes LCNs 0 and 1, the FATs end at LCN 4096.
    TestVolume test(512, 8, 32768, 20000);
    const uint32_t folder = test.Add(0, u"Folder", "FOLDER     ", 0x10, 0, {{10, 1}, {40, 2}});
    test.File(u"inside.txt", 100, {{11, 1}}, folder);
    test.File(u"top.txt", 9000, {{12, 3}});
    for (uint32_t bad : {50u, 51u, 60u}) {
        test.volume.inUse.Set(bad);
        test.volume.badClusters++;
    }
    test.volume.badRuns = {{50, 2}, {60, 1}};
    test.volume.inUse.Set(70);  // lost: used in the FAT, in no chain
    test.volume.lostClusters = 1;
    const FatToNtfsDescription description = DescribeFatVolume(test.volume, 4096, test.Sectors());

    EXPECT_EQ(RunsText({{2, 4095}, {4104, 1}, {4134, 2}}), RunsText(description.fatStructures));
    EXPECT_EQ(RunsText({{4144, 2}, {4154, 1}}), RunsText(description.badClusters));
    EXPECT_EQ(RunsText({{2, 4095}, {4104, 1}, {4134, 2}, {4144, 2}, {4154, 1}, {4164, 1}}),
              RunsText(description.input.inUse));
    std::string notes;
    for (const std::wstring& note : description.notes)
        notes += Narrow(note) + "\n";
    EXPECT_NE(std::string::npos, notes.find("3 clusters the FAT marks bad")) << notes;
    EXPECT_NE(std::string::npos, notes.find("1 clusters the FAT marks used but no file holds")) << notes;
    EXPECT_EQ(std::string::npos, notes.find("past the end of their files")) << notes;
    EXPECT_NO_THROW(PlanNtfsVolume(description.input));
}

// The last sector keeps NTFS's backup boot sector and belongs to no NTFS
// cluster: what FAT32 holds there stays out of the in-use lists.
TEST(DescribeVolumeTest, ListsStopAtTheLastNtfsCluster) {
    TestVolume test(512, 8, 32768, 20000);
    test.volume.boot.totalSectors512 -= 1;  // the heap now ends on the volume's last sector
    test.volume.inUse.Set(20001);           // the last cluster, lost
    test.volume.lostClusters = 1;
    const FatToNtfsDescription description = DescribeFatVolume(test.volume, 4096, test.Sectors());
    const uint64_t ntfsClusters = (test.Sectors() - 1) * 512 / 4096;
    EXPECT_EQ(4096u + 19999, ntfsClusters);
    EXPECT_EQ(RunsText({{2, 4095}}), RunsText(description.input.inUse));
    EXPECT_NO_THROW(PlanNtfsVolume(description.input));
}

TEST(DescribeVolumeTest, GeometryComesFromTheFatVolumeAndItsDevice) {
    TestVolume test(4096, 1, 8240, 100);
    const uint64_t device512 = test.Sectors() + 8 * 10 + 3;  // ten sectors past the volume, and a part one
    const FatToNtfsDescription description = DescribeFatVolume(test.volume, 4096, device512);
    const ntfs::WriteGeometry& g = description.input.geometry;
    EXPECT_EQ(4096u, g.bytesPerSector);
    EXPECT_EQ(4096u, g.bytesPerCluster);
    EXPECT_EQ(test.Sectors() / 8 + 10, g.totalSectors);
    EXPECT_EQ(0x5A17C0DEu, g.serial & 0xFFFFFFFF);
    EXPECT_NE(0u, g.serial >> 32);
    EXPECT_EQ(u"TESTVOL", g.label);
    EXPECT_EQ(2048u, g.hiddenSectors);
    EXPECT_EQ(32u, g.sectorsPerTrack);
    EXPECT_EQ(64u, g.heads);
    // Deterministic, and apart for another volume.
    EXPECT_EQ(g.serial, DescribeFatVolume(test.volume, 4096, device512).input.geometry.serial);
    TestVolume other(4096, 1, 8240, 101);
    EXPECT_NE(g.serial >> 32, DescribeFatVolume(other.volume, 4096, other.Sectors()).input.geometry.serial >> 32);
}

TEST(DescribeVolumeTest, RefusesWhatNtfsCannotHoldByName) {
    TestVolume aligned(512, 8, 32768, 100);
    EXPECT_NE(std::string::npos, Refusal(aligned.volume, 2048 * 3, aligned.Sectors()).find("do not fit")) ;
    EXPECT_NE(std::string::npos, Refusal(aligned.volume, 8192, aligned.Sectors()).find("do not fit"));
    EXPECT_NE(std::string::npos, Refusal(aligned.volume, 4096, aligned.Sectors() - 1).find("fewer than"));
    TestVolume misaligned(512, 8, 32770, 100);
    EXPECT_NE(std::string::npos, Refusal(misaligned.volume, 4096, misaligned.Sectors()).find("byte 16778240"));
    TestVolume kilobyteSectors(1024, 4, 32768, 100);
    EXPECT_NE(std::string::npos, Refusal(kilobyteSectors.volume, 4096, kilobyteSectors.Sectors()).find("1024 bytes"));

    const struct {
        const char* why;
        std::u16string first, second;
        const char* short1;
        const char* short2;
        bool inFolder;
        const char* refusal;
    } kClashes[] = {
        {"a short name and a long name apart in case", u"", u"a.txt", "A       TXT", "A~1     TXT", false,
         "The root folder holds the names 'A.TXT' and 'a.txt'"},
        {"a long name that is another item's DOS name", u"Report.doc", u"Reports.doc", "REPORT~1DOC", "REPORT~1DOC",
         true, "The folder 'Sub' holds the names 'REPORT~1.DOC' and 'REPORT~1.DOC'"},
        {"Greek case pair", u"\u03a3\u03c3 one", u"\u03c3\u03c3 ONE", "__ONE~1    ", "__ONE~2    ", false,
         "which NTFS does not tell apart"},
    };
    for (const auto& c : kClashes) {
        SCOPED_TRACE(c.why);
        TestVolume test(512, 8, 32768, 100);
        const uint32_t parent = c.inFolder ? test.Add(0, u"Sub", "SUB        ", 0x10, 0, {{20, 1}}) : 0;
        test.Add(parent, c.first, c.short1, 0x20, 0, {});
        test.Add(parent, c.second, c.short2, 0x20, 0, {});
        EXPECT_NE(std::string::npos, Refusal(test.volume, 4096, test.Sectors()).find(c.refusal))
            << Refusal(test.volume, 4096, test.Sectors());
    }
}

// FAT32 lets a root item be named like one of NTFS's own files; NTFS keeps
// those names in its root only.
TEST(DescribeVolumeTest, NtfsOwnNamesAreRefusedInTheRootOnly) {
    TestVolume test(512, 8, 32768, 20000);
    const uint32_t folder = test.Add(0, u"", "SUB        ", 0x10, 0, {{20, 1}});
    test.Add(folder, u"", "$BOOT      ", 0x20, 0, {});
    test.Add(folder, u"$UpCase", "$UPCASE    ", 0x20, 0, {});
    const FatToNtfsDescription nested = DescribeFatVolume(test.volume, 4096, test.Sectors());
    EXPECT_NO_THROW(PlanNtfsVolume(nested.input));
    test.Add(0, u"$Extend", "$EXTEND    ", 0x10, 0, {{21, 1}});
    const FatToNtfsDescription inRoot = DescribeFatVolume(test.volume, 4096, test.Sectors());
    try {
        PlanNtfsVolume(inRoot.input);
        ADD_FAILURE() << "planned";
    } catch (const SimpleException& error) {
        EXPECT_NE(std::wstring::npos, error.message.find(L"The root folder holds an item named '$Extend'"))
            << Narrow(error.message);
    }
}

// Short names NTFS cannot keep and times that are no date are decided and
// said once per kind, naming the first item; the root gets the newest
// modification time.
TEST(DescribeVolumeTest, NotesSayWhatWasDecided) {
    TestVolume test(512, 8, 32768, 100);
    const uint32_t folder = test.Add(0, u"Folder", "FOLDER     ", 0x10, 0, {{20, 1}});
    test.Add(folder, u"a b.txt", "A B     TXT", 0x21, 0, {});
    test.Add(folder, u"c d.txt", "C D     TXT", 0x06, 0, {});
    const uint32_t newest = test.Add(0, u"", "NEWEST  TXT", 0x01, 0, {});
    test.volume.tree.MutableItem(newest).times.writeDate = 0x50A6;  // 2020-05-06
    test.volume.tree.MutableItem(folder).times.createDate = 0;
    test.File(u"extra.bin", 10, {{30, 2}});  // a chain one cluster too long
    const FatToNtfsDescription description = DescribeFatVolume(test.volume, 4096, test.Sectors());
    ASSERT_EQ(3u, description.notes.size());
    EXPECT_NE(std::wstring::npos, description.notes[0].find(L"2 short names cannot be NTFS DOS names"));
    EXPECT_NE(std::wstring::npos, description.notes[0].find(L"'Folder/a b.txt'"));
    EXPECT_NE(std::wstring::npos,
              description.notes[1].find(L"1 items have no valid creation time, the first 'Folder'"));
    EXPECT_NE(std::wstring::npos, description.notes[2].find(L"1 clusters past the end of their files' data"));
    EXPECT_NE(std::wstring::npos, description.notes[2].find(L"'extra.bin'"));

    const ntfs::WriteItem& root = description.input.root;
    ASSERT_EQ(3u, root.children.size());
    const ntfs::WriteItem& described = root.children[0];
    EXPECT_TRUE(described.isDirectory);
    EXPECT_EQ(ntfs::kDosReadOnly | ntfs::kDosArchive, described.children[0].dosAttributes);
    EXPECT_EQ(ntfs::kDosHidden | ntfs::kDosSystem, described.children[1].dosAttributes);
    EXPECT_EQ(0u, described.dosAttributes);
    EXPECT_EQ(u"a b.txt", described.children[0].name);
    EXPECT_TRUE(described.children[0].dosName.empty());
    EXPECT_FALSE(described.children[0].nameIsDos);
    EXPECT_EQ(described.times.modification, described.times.creation);
    EXPECT_EQ(root.children[1].times.modification, root.times.modification);
    EXPECT_EQ(root.times.modification, root.times.creation);
    EXPECT_GT(root.times.modification, described.times.modification);
}

}  // namespace
