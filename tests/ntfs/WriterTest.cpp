// The NTFS writer's pieces against facts of the format, and a whole small
// volume read back by our reader in memory. The images other tools check
// are made by writer/WriterImageToolPosix.cpp (writer/check-images.sh).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/Utf.h"
#include "engine/ntfs/Fixup.h"
#include "engine/ntfs/IndexBuilder.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/NtfsVolumeWriter.h"
#include "engine/ntfs/RunListEncoder.h"
#include "engine/ntfs/VolumeTree.h"
#include "engine/ntfs/WriteLayout.h"
#include "tests/ntfs/NtfsImage.h"

using namespace ntfs;

namespace {

TEST(RunListEncoderTest, EncodesEachRunInTheFewestBytesThatKeepItsSign) {
    const struct {
        const char* why;
        std::vector<EncodeRun> runs;
        Bytes encoded;
    } kCases[] = {
        {"24 clusters at LCN 0x5634", {{0x5634, 0x18, false}}, {0x21, 0x18, 0x34, 0x56, 0x00}},
        {"a length with its top bit set takes another byte", {{1, 0x80, false}}, {0x12, 0x80, 0x00, 0x01, 0x00}},
        {"an LCN offset with its top bit set takes another byte", {{0x80, 1, false}}, {0x21, 0x01, 0x80, 0x00, 0x00}},
        {"a run before the previous one has a negative offset",
         {{0x1000, 2, false}, {0x0FFF, 1, false}},
         {0x21, 0x02, 0x00, 0x10, 0x11, 0x01, 0xFF, 0x00}},
        {"a sparse run has no offset and leaves the LCN base as it was",
         {{0x10, 1, false}, {0, 0x100, true}, {0x11, 1, false}},
         {0x11, 0x01, 0x10, 0x02, 0x00, 0x01, 0x11, 0x01, 0x01, 0x00}},
        {"no runs: the terminator alone", {}, {0x00}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.encoded, EncodeRunList(c.runs)) << c.why;
        uint64_t previous = 0;
        size_t total = 1;
        for (const EncodeRun& run : c.runs) {
            total += EncodedRunSize(run, previous);
            if (!run.sparse)
                previous = run.lcn;
        }
        EXPECT_EQ(c.encoded.size(), total) << c.why;
    }
}

// ---- index trees -------------------------------------------------------------

struct TreeWalk {
    const BuiltIndex& index;
    const IndexShape& shape;
    std::vector<uint64_t> order;  // file references in the order the tree gives
    std::map<uint64_t, int> blockVisits;
    std::vector<int> leafDepths;

    void Entries(const uint8_t* header, size_t room, int depth) {
        const uint32_t first = Le32(header + kHeaderEntriesOffset);
        const uint32_t inUse = Le32(header + kHeaderBytesInUse);
        ASSERT_LE(inUse, room);
        bool sawChild = false;
        for (uint32_t offset = first; offset < inUse;) {
            const uint8_t* entry = header + offset;
            const uint16_t length = Le16(entry + kEntryLength);
            ASSERT_GE(length, kEntryHeaderSize);
            const uint8_t flags = entry[kEntryFlags];
            if (flags & kEntryHasChild) {
                sawChild = true;
                Block(Le64(entry + length - 8), depth + 1);
            }
            if (flags & kEntryIsLast) {
                EXPECT_EQ(inUse, offset + length);
                break;
            }
            order.push_back(Le64(entry + kEntryRecord));
            offset += length;
        }
        EXPECT_EQ(sawChild, (header[kHeaderFlags] & kHeaderHasChildren) != 0);
        if (!sawChild)
            leafDepths.push_back(depth);
    }

    void Block(uint64_t vcn, int depth) {
        const uint64_t number = vcn / IndexBlockVcn(shape, 1);
        ASSERT_LT(number, index.blocks.size());
        ++blockVisits[number];
        std::vector<uint8_t> block = index.blocks[number];
        ASSERT_TRUE(ApplyFixups(block.data(), static_cast<uint32_t>(block.size()), kBlockUsaOffset,
                                kUpdateSequenceStride));
        ASSERT_EQ(0, std::memcmp(block.data(), "INDX", 4));
        EXPECT_EQ(vcn, Le64(block.data() + kBlockVcn));
        Entries(block.data() + kBlockHeader, block.size() - kBlockHeader, depth);
    }
};

TEST(IndexBuilderTest, TreesHoldEveryEntryInOrderWithAllLeavesAtOneDepth) {
    const struct {
        const char* why;
        size_t entries;
        size_t keyBytes;
        size_t keyVariety;  // keys grow by up to this less one byte
        uint32_t rootCapacity;
        uint32_t clusterBytes;
    } kCases[] = {
        {"all in the root", 5, 80, 7, 1000, 4096},
        {"one more than the root holds: one level of blocks", 11, 80, 7, 1000, 4096},
        {"two levels below the root", 3000, 120, 7, 400, 4096},
        {"three levels below a root with room for one entry", 20000, 300, 7, 0x70 + 8 * 300, 512},
        {"blocks of two entries", 40, 1500, 7, 400, 65536},
        // Four 1000-byte entries fill a block: the fifth, the last, would
        // go up with nothing after it, so the block gives up its fourth.
        {"the separator would be the last entry", 5, 984, 1, 1100, 4096},
    };
    for (const auto& c : kCases) {
        std::vector<std::vector<uint8_t>> entries;
        for (size_t i = 0; i < c.entries; ++i)
            entries.push_back(MakeIndexEntry(i, std::vector<uint8_t>(c.keyBytes + i % c.keyVariety, 0x41)));
        const IndexShape shape{kTypeFileName, kCollationFileName, kIndexBlockSize, c.clusterBytes};
        BuiltIndex index;
        ASSERT_TRUE(BuildIndex(shape, entries, c.rootCapacity, [&](size_t) { return c.rootCapacity; }, &index))
            << c.why;
        EXPECT_LE(index.rootValue.size(), c.rootCapacity) << c.why;
        ProtectIndexBlocks(index);
        TreeWalk walk{index, shape, {}, {}, {}};
        walk.Entries(index.rootValue.data() + kRootHeader, index.rootValue.size() - kRootHeader, 0);
        std::vector<uint64_t> expected(c.entries);
        for (size_t i = 0; i < c.entries; ++i)
            expected[i] = i;
        EXPECT_EQ(expected, walk.order) << c.why;
        EXPECT_EQ(index.blocks.size(), walk.blockVisits.size()) << c.why << ": a block nobody points at";
        for (const auto& visit : walk.blockVisits)
            EXPECT_EQ(1, visit.second) << c.why << ": block " << visit.first;
        ASSERT_FALSE(walk.leafDepths.empty());
        for (int depth : walk.leafDepths)
            EXPECT_EQ(walk.leafDepths.front(), depth) << c.why;
    }
}

// ---- a whole volume ------------------------------------------------------------

const uint32_t kCluster = 4096;

WriteInput SmallVolume() {
    WriteInput input;
    input.geometry.bytesPerCluster = kCluster;
    input.geometry.totalSectors = 16 * 1024 * 1024 / 512;
    input.geometry.label = u"Small";
    input.geometry.hiddenSectors = 2048;
    input.root.isDirectory = true;
    WriteItem folder;
    folder.name = u"Folder";
    folder.isDirectory = true;
    WriteItem file;
    file.name = u"Long file name.txt";
    file.dosName = u"LONGFI~1.TXT";
    file.size = 3 * kCluster - 10;
    file.runs = {{1000, 2}, {900, 1}};
    file.times = {1, 2, 3, 4};
    file.dosAttributes = kDosReadOnly | kDosArchive;
    folder.children.push_back(file);
    WriteItem empty;
    empty.name = u"EMPTY";
    empty.nameIsDos = true;
    folder.children.push_back(empty);
    input.root.children.push_back(folder);
    input.inUse = {{800, 50}};
    return input;
}

class ImageSink : public INtfsSectorSink {
public:
    explicit ImageSink(Bytes& image) : image_(image) {}
    void WriteSectors(uint64_t sector, const uint8_t* data, size_t bytes) override {
        ASSERT_EQ(0u, bytes % 512);
        ASSERT_LE((sector + bytes / 512) * 512, image_.size());
        std::memcpy(image_.data() + sector * 512, data, bytes);
        writes.push_back({sector, bytes / 512});
    }
    std::vector<std::pair<uint64_t, uint64_t>> writes;  // first sector, count

private:
    Bytes& image_;
};

TEST(NtfsVolumeWriterTest, WritesMetadataInLcnOrderThenTheBackupThenTheBootSectorLast) {
    const WriteInput input = SmallVolume();
    const NtfsVolumePlan plan = PlanNtfsVolume(input);
    Bytes image(input.geometry.totalSectors * 512, 0xE5);
    ImageSink sink(image);
    WriteNtfsVolume(plan, sink);

    ASSERT_GE(sink.writes.size(), 3u);
    const auto& boot = sink.writes.back();
    const auto& backup = sink.writes[sink.writes.size() - 2];
    EXPECT_EQ(0u, boot.first);
    EXPECT_EQ(input.geometry.totalSectors - 1, backup.first);
    const uint64_t sectorsPerCluster = kCluster / 512;
    uint64_t end = 0;
    for (size_t i = 0; i + 2 < sink.writes.size(); ++i) {
        const auto& w = sink.writes[i];
        EXPECT_GE(w.first, end) << "write " << i << " goes back or overlaps";
        end = w.first + w.second;
        for (uint64_t lcn = w.first / sectorsPerCluster; lcn < end / sectorsPerCluster; ++lcn) {
            EXPECT_FALSE(lcn >= 800 && lcn < 850) << "in-use cluster " << lcn;
            EXPECT_FALSE(lcn == 900 || lcn == 1000 || lcn == 1001) << "file cluster " << lcn;
        }
    }
    EXPECT_EQ(0, std::memcmp(image.data(), image.data() + (input.geometry.totalSectors - 1) * 512, 512));
    EXPECT_EQ(2048u, Le32(image.data() + 0x1C)) << "hidden sectors";
    EXPECT_EQ(input.geometry.totalSectors - 1, Le64(image.data() + kBootTotalSectors));
    // Nothing beyond what the plan counted was written.
    uint64_t written = 0;
    for (const auto& w : sink.writes)
        written += w.second;
    EXPECT_EQ(plan.metadataClusters * sectorsPerCluster + 1, written);

    // Our reader sees the tree as given.
    MemoryDevice device(&image);
    CNTFSVolume volume(&device);
    const std::unique_ptr<FileTree> tree = ScanVolumeTree(&volume);
    const FILE_ITEM* folder = tree->Root()->firstChild;
    ASSERT_NE(nullptr, folder);
    EXPECT_EQ(L"Folder", Utf16ToWide(folder->LinkName()));
    EXPECT_TRUE(folder->isDirectory);
    std::map<std::wstring, const FILE_ITEM*> children;
    for (const FILE_ITEM* child = folder->firstChild; child; child = child->nextSibling)
        children[Utf16ToWide(child->LinkName())] = child;
    ASSERT_EQ(2u, children.size());
    const FILE_ITEM* file = children[L"Long file name.txt"];
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(L"LONGFI~1.TXT", Utf16ToWide(file->LinkDosName()));
    EXPECT_EQ(3 * kCluster - 10, file->data.size);
    EXPECT_EQ(1u, file->creationTime);
    EXPECT_EQ(2u, file->modificationTime);
    EXPECT_EQ(4u, file->accessTime);
    EXPECT_EQ(kDosReadOnly | kDosArchive, file->fileAttributes & 0x27);
    ASSERT_EQ(2u, file->data.runs.count);
    EXPECT_EQ(1000, file->data.runs.entries[0].runLcn);
    EXPECT_EQ(900, file->data.runs.entries[1].runLcn);
    ASSERT_NE(nullptr, children[L"EMPTY"]);
    EXPECT_EQ(0u, children[L"EMPTY"]->data.size);
}

TEST(NtfsVolumeWriterTest, KeepsMetadataOffClustersThatItsBitmapLeavesFree) {
    WriteInput input = SmallVolume();
    // The whole first free stretch, where the metadata would otherwise begin.
    const uint64_t first = kBootFileBytes / kCluster;
    input.keepOff = {{first, 700 - first}};
    const NtfsVolumePlan plan = PlanNtfsVolume(input);
    const PlannedStream* bitmap = nullptr;
    for (const PlannedStream& stream : plan.streams) {
        if (stream.name == L"$Bitmap")
            bitmap = &stream;
        for (const ClusterRun& run : stream.runs)
            EXPECT_TRUE(run.lcn + run.count <= first || run.lcn >= 700)
                << WideToAnsi(stream.name) << " at " << run.lcn;
    }
    ASSERT_NE(nullptr, bitmap);
    const auto used = [&](uint64_t lcn) { return (bitmap->bytes[lcn / 8] >> (lcn % 8)) & 1; };
    for (uint64_t lcn : {first, uint64_t{350}, uint64_t{699}})
        EXPECT_FALSE(used(lcn)) << lcn;
    for (uint64_t lcn : {uint64_t{0}, uint64_t{800}, uint64_t{849}, uint64_t{900}, uint64_t{1000}})
        EXPECT_TRUE(used(lcn)) << lcn;

    // Over what is in use already, it is refused before anything is written.
    input.keepOff = {{820, 40}};
    EXPECT_THROW(PlanNtfsVolume(input), SimpleException);
}

TEST(NtfsVolumeWriterTest, RefusesInconsistentInputAndShortSpaceBeforeWriting) {
    const struct {
        const char* why;
        std::function<void(WriteInput&)> change;
        const wchar_t* sentence;
    } kCases[] = {
        {"a run of no clusters",
         [](WriteInput& in) { in.root.children[0].children[1].runs = {{901, 0}}; },
         L"A file has a run of no clusters."},
        {"runs overlap another file's",
         [](WriteInput& in) {
             WriteItem& empty = in.root.children[0].children[1];
             empty.size = 1;
             empty.runs = {{1001, 1}};
         },
         L"A file's clusters lie outside the volume or are used twice."},
        {"runs short of the size",
         [](WriteInput& in) { in.root.children[0].children[0].size += kCluster; },
         L"A file's runs do not cover exactly the clusters its size needs."},
        {"a run past the volume's end",
         [](WriteInput& in) { in.root.children[0].children[0].runs[1] = {4095, 1}; },
         L"A file's clusters lie outside the volume or are used twice."},
        {"names differing only in case",
         [](WriteInput& in) {
             in.root.children[0].children[1].name = u"long FILE name.TXT";
             in.root.children[0].children[1].nameIsDos = false;
         },
         L"Two names in one folder differ only in letter case."},
        {"a short name equal to a sibling's long one",
         [](WriteInput& in) {
             in.root.children[0].children[1].name = u"longfi~1.txt";
             in.root.children[0].children[1].nameIsDos = false;
         },
         L"Two names in one folder differ only in letter case."},
        {"a short name repeating its own long name",
         [](WriteInput& in) { in.root.children[0].children[1].dosName = u"EMPTY"; },
         L"A short name repeats its long name; give the item one name instead."},
        {"a short name in lower case",
         [](WriteInput& in) { in.root.children[0].children[0].dosName = u"longfi~1.txt"; },
         L"A short name is not a valid DOS 8.3 name."},
        {"a long name taken as its own short name with a four-letter extension",
         [](WriteInput& in) { in.root.children[0].children[1].name = u"EMPTY.TEXT"; },
         L"A short name is not a valid DOS 8.3 name."},
        {"resident data larger than a record",
         [](WriteInput& in) {
             WriteItem& empty = in.root.children[0].children[1];
             empty.resident = true;
             empty.residentData.assign(2000, 0x55);
             empty.size = 2000;
         },
         L"The record of a file does not hold its names and data."},
        {"a size no volume holds, whose cluster count would wrap",
         [](WriteInput& in) {
             in.root.children[0].children[1].size = ~uint64_t{0};
             in.root.children[0].children[1].runs = {{2000, 1}};
         },
         L"A file is larger than the volume."},
        {"a folder in the root named like NTFS's own $Boot",
         [](WriteInput& in) { in.root.children[0].name = u"$boot"; },
         L"The root folder holds an item named '$boot', which NTFS keeps for its own file '$Boot'. Please rename "
         L"it and try again."},
        {"a DOS name in the root that is NTFS's $MFT",
         [](WriteInput& in) { in.root.children[0].dosName = u"$MFT"; },
         L"The root folder holds an item named '$MFT', which NTFS keeps for its own file '$MFT'. Please rename it "
         L"and try again."},
        {"a name with a colon",
         [](WriteInput& in) { in.root.children[0].name = u"a:b"; },
         L"A name is empty, too long or holds a character NTFS does not allow."},
        {"the boot cluster in use",
         [](WriteInput& in) { in.inUse.push_back({0, 1}); },
         L"The clusters at the start of the volume, where NTFS's boot sector goes, are in use."},
        {"no room for the metadata",
         [](WriteInput& in) { in.inUse = {{2, 4095 - 2 - 8}}; },
         L"There is not enough free space for the NTFS metadata."},
        {"a 1024-byte sector",
         [](WriteInput& in) { in.geometry.bytesPerSector = 1024; },
         L"The sector size must be 512 or 4096 bytes."},
        {"a cluster smaller than the sector",
         [](WriteInput& in) {
             in.geometry.bytesPerSector = 4096;
             in.geometry.bytesPerCluster = 2048;
             in.geometry.totalSectors /= 8;
         },
         L"The cluster size must be a power of two from one sector to 64 KiB."},
    };
    for (const auto& c : kCases) {
        WriteInput input = SmallVolume();
        c.change(input);
        try {
            PlanNtfsVolume(input);
            ADD_FAILURE() << c.why << ": not refused";
        } catch (const SimpleException& e) {
            EXPECT_EQ(SimpleException::kUserMessage, e.code) << c.why;
            EXPECT_EQ(std::wstring(c.sentence), e.message) << c.why;
        }
    }
}

}  // namespace
