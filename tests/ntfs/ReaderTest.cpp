// DecodedRun lists, byte reads, boot sector, fixups, the attribute walk, attribute
// lists and the extent merge, against byte-level images.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/AttrVolName.h"
#include "engine/ntfs/DataRun.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/NTFSVolume.h"
#include "tests/ntfs/LogCapture.h"
#include "tests/ntfs/NtfsImage.h"

namespace {

// Builds sound and damaged NTFS structures byte by byte and checks what the reader makes of them,
// from decoding one run list to merging attributes spread over several file records. A volume test
// writes records into a TestVolume, constructs a CNTFSVolume on its device, then loads and parses
// a CFileRecord and looks at its attributes or reads through them. Boot sector and MFT changes
// must be in the image before the CNTFSVolume is constructed, because sizes, version and MFT data
// are already set when its constructor returns. Data clusters may follow later, since the device
// reads the live image.
struct DecodedRun {
    int64_t lcn;
    uint64_t length, vcnFirst, vcnLast;
    bool operator==(const DecodedRun& o) const {
        return lcn == o.lcn && length == o.length && vcnFirst == o.vcnFirst && vcnLast == o.vcnLast;
    }
};

// Follows the list from head to tail, so comparing the result also checks the order in which
// decoding or merging left the runs. A sparse run appears with LCN -1.
std::vector<DecodedRun> RunsOf(const CSList<tagDataRun_Entry>& runs) {
    std::vector<DecodedRun> out;
    for (auto* node = runs.head; node; node = node->next)
        out.push_back({node->item->runLcn, node->item->runLength, node->item->vcnFirst, node->item->vcnLast});
    return out;
}

// The low nibble of a header byte is the size of the length field, the high nibble the size of the
// signed LCN delta. 0x21 0x18 0x34 0x56 therefore means 24 clusters at LCN 0x5634, VCN 0 to 23,
// and 0x11 0x30 0xE0 adds 48 clusters at 0x5634 - 0x20 = 0x5614, VCN 24 to 71.
TEST(DataRunTest, DecodesTheRunListTable) {
    const struct {
        const char* why;
        Bytes runList;
        uint64_t lastVcn;
        bool valid;
        std::vector<DecodedRun> runs;
    } kCases[] = {
        {"empty list", {0x00}, 0, true, {}},
        {"24 clusters at LCN 0x5634", {0x21, 0x18, 0x34, 0x56, 0x00}, 23, true, {{0x5634, 24, 0, 23}}},
        {"second run 48 clusters, delta -32",
         {0x21, 0x18, 0x34, 0x56, 0x11, 0x30, 0xE0, 0x00}, 71, true,
         {{0x5634, 24, 0, 23}, {0x5614, 48, 24, 71}}},
        {"header 01 is a sparse run", {0x21, 0x18, 0x34, 0x56, 0x01, 0x08, 0x00}, 31, true,
         {{0x5634, 24, 0, 23}, {-1, 8, 24, 31}}},
        {"length size 9 ends the list", {0x21, 0x18, 0x34, 0x56, 0x19, 0x00}, 100, true, {{0x5634, 24, 0, 23}}},
        {"zero length ends the list", {0x21, 0x18, 0x34, 0x56, 0x10, 0x05, 0x00}, 100, true,
         {{0x5634, 24, 0, 23}}},
        {"run past the last VCN empties the list", {0x21, 0x18, 0x34, 0x56, 0x00}, 22, false, {}},
        {"negative LCN is invalid, runs so far stay", {0x11, 0x04, 0x10, 0x11, 0x04, 0xE0, 0x00}, 100, false,
         {{0x10, 4, 0, 3}}},
    };
    // Result and list are compared separately because a failure may or may not leave runs behind:
    // VCN 23 against a last VCN of 22 clears the list, while an LCN of 0x10 - 0x20 = -0x10 keeps
    // the run decoded before it.
    for (const auto& c : kCases) {
        const Bytes attr = NonResidentAttr(0x80, c.runList, 0, c.lastVcn, 0);
        CSList<tagDataRun_Entry> runs;
        EXPECT_EQ(c.valid, DecodeRunList(ntfs::ByteView(attr.data(), attr.size()), runs)) << c.why;
        EXPECT_EQ(c.runs, RunsOf(runs)) << c.why;
    }
}

TEST(DataRunTest, NeverReadsPastTheAttribute) {
    // A run header promising 8 + 8 bytes at the very end of the attribute.
    Bytes attr = NonResidentAttr(0x80, {0x11, 0x04, 0x10}, 0, 100, 0);
    attr[attr.size() - 1] = 0x88;
    attr[attr.size() - 2] = 0x88;  // overwrites the terminator too
    attr[attr.size() - 3] = 0x88;
    CSList<tagDataRun_Entry> runs;
    ntfs::ByteView view(attr.data(), attr.size());
    DecodeRunList(view, runs);  // must stay inside (ASan checks the copy below)
    Bytes copy(attr);
    CSList<tagDataRun_Entry> runsOfCopy;
    EXPECT_EQ(DecodeRunList(ntfs::ByteView(copy.data(), copy.size()), runsOfCopy), true);
    // A run list offset outside the attribute describes nothing.
    PutU16(attr, 0x20, uint16_t(attr.size()));
    // The offset now equals the attribute's size, the first value that lies outside it, so
    // decoding has to fail without adding a run.
    CSList<tagDataRun_Entry> none;
    EXPECT_FALSE(DecodeRunList(ntfs::ByteView(attr.data(), attr.size()), none));
    EXPECT_EQ(0, none.GetCount());
}

// A file (record 16) whose unnamed $DATA is the given attribute.
struct FileFixture {
    // The order of these members matters: the record points to the CNTFSVolume, which points to
    // the device inside the TestVolume. Destruction runs in reverse, so each user goes before what
    // it uses.
    TestVolume volume;
    std::unique_ptr<CNTFSVolume> ntfs;
    std::unique_ptr<CFileRecord> record;
    explicit FileFixture(const Bytes& data) {
        volume.PutRecord(16, volume.FileRecord(u"F", {data}));
        ntfs.reset(new CNTFSVolume(&volume.device));
        record.reset(new CFileRecord(ntfs.get()));
        EXPECT_TRUE(record->Load(16));
        EXPECT_TRUE(record->ParseAttributes());
    }
    // The offset is this helper's own copy, so a change ReadBytes makes through the pointer
    // doesn't reach the test. The 0xCC fill exposes bytes counted as delivered but never written,
    // which matters where zeros are expected.
    Bytes Read(uint64_t offset, uint32_t length, bool* ok) {
        Bytes out(length, 0xCC);
        uint32_t delivered = 0;
        *ok = record->UnnamedData()->ReadBytes(&offset, out.data(), length, &delivered);
        out.resize(delivered);
        return out;
    }
};

// Since i * 7 repeats every 256 bytes, clusters would all look alike without the i / 4096 term.
// With seed 3, byte 0 is 3 and byte 4096 is 4, so a read from the wrong cluster is noticed.
Bytes Pattern(size_t size, uint8_t seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(i * 7 + seed + i / 4096);
    return b;
}

TEST(ReadBytesTest, ReadsAcrossRunsWithHeadAndTailClusters) {
    // Clusters 40 and 41 hold VCN 0 and 1, then VCN 2 is cluster 50.
    const Bytes content = Pattern(3 * kClusterSize, 3);
    FileFixture f(NonResidentAttr(0x80, {0x11, 0x02, 40, 0x11, 0x01, 10, 0x00}, 0, 2, 3 * kClusterSize));
    f.volume.PutClusters(40, Bytes(content.begin(), content.begin() + 2 * kClusterSize));
    f.volume.PutClusters(50, Bytes(content.begin() + 2 * kClusterSize, content.end()));
    bool ok;
    // Bytes 100 to 5099 start inside VCN 0 and end inside VCN 1, so both clusters are used only in
    // part.
    EXPECT_EQ(Bytes(content.begin() + 100, content.begin() + 5100), f.Read(100, 5000, &ok));
    EXPECT_TRUE(ok);
    // Only 12288 - 4000 = 8288 bytes remain from this offset. They take in the tail of cluster 40,
    // all of cluster 41 and, across the run boundary, cluster 50.
    EXPECT_EQ(Bytes(content.begin() + 4000, content.end()), f.Read(4000, 1 << 20, &ok));  // clipped
    EXPECT_TRUE(ok);
    EXPECT_EQ(Bytes(), f.Read(3 * kClusterSize, 10, &ok));
    EXPECT_TRUE(ok) << "an offset equal to the data size delivers nothing";
    f.Read(3 * kClusterSize + 1, 10, &ok);
    EXPECT_FALSE(ok) << "one byte further fails";
}

TEST(ReadBytesTest, SparseRunReadsAsZerosFromItsMiddle) {
    FileFixture f(NonResidentAttr(0x80, {0x11, 0x01, 40, 0x01, 0x02, 0x00}, 0, 2, 3 * kClusterSize));
    f.volume.PutClusters(40, Bytes(kClusterSize, 0xAB));
    bool ok;
    // Offset 8096 lies 4000 bytes into VCN 1, the first sparse cluster. The read takes its last 96
    // bytes and the whole of VCN 2, and the 0xAB in cluster 40 would show up if the hole were
    // mapped to real data.
    EXPECT_EQ(Bytes(kClusterSize + 96, 0), f.Read(kClusterSize + 4000, kClusterSize + 96, &ok));
    EXPECT_TRUE(ok);
}

TEST(ReadBytesTest, FailedClusterReadIsLoggedAndFails) {
    FileFixture f(NonResidentAttr(0x80, {0x11, 0x02, 40, 0x00}, 0, 1, 2 * kClusterSize));
    // A cluster has 4096 / 512 = 8 sectors, so sector 328 is the first one of cluster 41, the
    // second cluster of the run.
    f.volume.device.failingSectors.insert(41 * 8);
    LogCapture log;
    bool ok;
    f.Read(0, 2 * kClusterSize, &ok);
    EXPECT_FALSE(ok);
    // The message names LCN 40, where the run starts, although the sector that fails belongs to
    // cluster 41.
    EXPECT_EQ(1u, log.Count("Cannot read cluster with LCN 40\n\r\n"));
}

TEST(ReadBytesTest, ResidentValue) {
    FileFixture f(ResidentAttr(0x80, {1, 2, 3, 4, 5}));
    bool ok;
    EXPECT_EQ(Bytes({3, 4, 5}), f.Read(2, 100, &ok));
    EXPECT_TRUE(ok);
    // A resident value refuses an offset equal to its size, whereas a non-resident one accepts it
    // and delivers nothing.
    f.Read(5, 1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(5u, f.record->UnnamedData()->DataSize());
}

// A positive record or block size counts clusters, a negative one is a power of two in bytes: 0xF6
// is -10 and gives 2^10 = 1024, 0xF4 is -12 and gives 4096, and 2 gives 2 * 4096 = 8192. 0x80
// would be 2^128, so it is refused.
TEST(BootSectorTest, SizesFromTheBootSector) {
    const struct {
        const char* why;
        uint16_t bytesPerSector;
        uint8_t sectorsPerCluster, perRecord, perBlock;
        uint32_t cluster, record, block;
    } kCases[] = {
        {"-10 gives 1024-byte records", 512, 8, 0xF6, 1, 4096, 1024, 4096},
        {"2 clusters of 4096 give 8192", 512, 8, 2, 0xF4, 4096, 8192, 4096},
        {"zero bytes per sector is not NTFS", 0, 8, 0xF6, 1, 0, 0, 0},
        {"zero sectors per cluster is not NTFS", 512, 0, 0xF6, 1, 0, 0, 0},
        {"absurd record size is not NTFS", 512, 8, 0x80, 1, 0, 0, 0},
    };
    for (const auto& c : kCases) {
        TestVolume v;
        PutU16(v.image, 0x0B, c.bytesPerSector);
        v.image[0x0D] = c.sectorsPerCluster;
        v.image[0x40] = c.perRecord;
        v.image[0x44] = c.perBlock;
        CNTFSVolume volume(&v.device);
        EXPECT_EQ(c.cluster, volume.clusterSize) << c.why;
        EXPECT_EQ(c.record, volume.fileRecordSize) << c.why;
        EXPECT_EQ(c.block, volume.indexBlockSize) << c.why;
        // A refused boot sector leaves all three sizes at 0, and loading even a low record must
        // then fail.
        if (c.record == 0) {
            CFileRecord record(&volume);
            EXPECT_FALSE(record.Load(5)) << c.why;
        }
    }
}

TEST(BootSectorTest, WrongOemIdentifierLoadsNothing) {
    TestVolume v;
    // Everything else in the boot sector stays valid, so the identifier at offset 3 alone causes
    // the refusal. The record number remains unset here, unlike after a failed fixup.
    std::memcpy(v.image.data() + 3, "MSDOS5.0", 8);
    CNTFSVolume volume(&v.device);
    CFileRecord record(&volume);
    EXPECT_FALSE(record.Load(5));
    EXPECT_EQ(ntfs::kNoRecord, record.number);
    EXPECT_EQ(nullptr, volume.mftData);
}

TEST(FileRecordTest, LowRecordsAreReadDirectlyOthersThroughTheMftRuns) {
    TestVolume v;
    // The MFT's second half (records 32..63) lives at LCN 100, not after the first.
    const Bytes mftRuns = {0x11, 0x08, uint8_t(TestVolume::kMftLcn), 0x11, 0x08, uint8_t(100 - TestVolume::kMftLcn)};
    // Each run of 8 clusters holds 8 * 4096 / 1024 = 32 records, and the second delta of 96 leads
    // from LCN 4 to LCN 100. This record must be replaced before the CNTFSVolume is constructed.
    v.PutRecord(0, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                    NonResidentAttr(0x80, mftRuns, 0, 15, 64 * kRecordSize)}));
    v.PutRecord(15, v.FileRecord(u"FIFTEEN", {}));
    Bytes record40 = v.FileRecord(u"FORTY", {});
    // Written by cluster because the record's place now follows from the relocated run: four
    // records fit in a cluster, so record 40 is the first one in VCN 10, which is cluster 2 of the
    // second run.
    v.PutClusters(100 + 2, record40);  // record 40 = VCN 10 = LCN 102
    CNTFSVolume volume(&v.device);
    ASSERT_NE(nullptr, volume.mftData);
    CFileRecord record(&volume);
    ASSERT_TRUE(record.Load(15));
    ASSERT_TRUE(record.Load(40));
    ASSERT_TRUE(record.ParseAttributes());
    wchar_t name[260];
    ASSERT_EQ(5, record.CopyLongName(name));
    EXPECT_EQ(std::wstring(L"FORTY"), name);
}

TEST(FileRecordTest, FixupsRestoreSectorEndsAndCatchTornWrites) {
    TestVolume v;
    // The 600-byte value is long enough to cover offsets 510 and 511, where the update sequence
    // number replaced two bytes of 0x5A.
    Bytes good = v.FileRecord(u"GOOD", {ResidentAttr(0x80, Bytes(600, 0x5A))});
    v.PutRecord(16, good);
    Bytes torn = good;
    PutU16(torn, 1022, 0x1234);  // the second sector's end differs from the sequence number
    v.PutRecord(17, torn);
    Bytes badArray = good;
    // Two sectors need an array of three words, the number and two saved ones. From offset 1020
    // those 6 bytes would end at 1026, past the 1024-byte record.
    PutU16(badArray, 0x04, 1020);  // update-sequence array would run past the record
    v.PutRecord(18, badArray);
    CNTFSVolume volume(&v.device);
    CFileRecord record(&volume);
    ASSERT_TRUE(record.Load(16));
    EXPECT_EQ(0x5A, record.buffer[510]);
    EXPECT_EQ(0x5A, record.buffer[511]) << "saved word put back at the first sector end";
    // The same object held record 16 until now, so the null buffer below also shows that a failed
    // load doesn't leave the earlier record's bytes in place.
    EXPECT_FALSE(record.Load(17));
    EXPECT_EQ(nullptr, record.buffer);
    EXPECT_EQ(17u, record.number) << "the number stays set after a bad signature or fixup";
    EXPECT_FALSE(record.Load(18));
}

TEST(FileRecordTest, AttributeWalkEndsAtDamagedLengths) {
    // Length 0 would never advance the walk, 4 is too short for an attribute header, and 5000
    // reaches beyond the 1024-byte record. Each one ends the walk without making the parse fail.
    for (uint32_t badLength : {0u, 4u, 5000u}) {
        TestVolume v;
        Bytes stdInfo = ResidentAttr(0x10, StdInfoValue(0));
        Bytes name = ResidentAttr(0x30, FileNameValue(u"A", 3));
        Bytes data = ResidentAttr(0x80, Bytes(8, 1));
        PutU32(data, 4, badLength);
        Bytes record = FileRecordBytes({stdInfo, name, data});
        v.PutRecord(16, record);
        CNTFSVolume volume(&v.device);
        CFileRecord file(&volume);
        ASSERT_TRUE(file.Load(16));
        EXPECT_TRUE(file.ParseAttributes()) << badLength;
        EXPECT_NE(nullptr, file.FindFileName(3)) << "attributes before it stay";
        EXPECT_EQ(nullptr, file.UnnamedData()) << badLength;
    }
}

TEST(FileRecordTest, AttributeReachingOutsideItselfCannotBeBuilt) {
    TestVolume v;
    Bytes name = ResidentAttr(0x30, FileNameValue(u"A", 3));
    // Only the value length is wrong. The attribute's own length is intact, so the walk reaches it
    // and building it fails, which fails the whole parse instead of just ending the walk.
    PutU32(name, 0x10, 0x400);  // value length beyond the attribute
    v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)), name}));
    CNTFSVolume volume(&v.device);
    CFileRecord file(&volume);
    ASSERT_TRUE(file.Load(16));
    EXPECT_FALSE(file.ParseAttributes());
}

TEST(FileRecordTest, FlagsAndVolumeRecord) {
    TestVolume v;
    v.PutRecord(3, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)), ResidentAttr(0x60, {'D', 0, 'A', 0, 'T', 0, 'A', 0, '1', 0}),
                                    ResidentAttr(0x70, VolumeInfoValue(3, 1))}));
    // 0x4A00 combines sparse (0x0200), compressed (0x0800) and encrypted (0x4000). Record flags of
    // 3 mean in use (1) and directory (2).
    v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0x4A00))}, 3));
    CNTFSVolume volume(&v.device);
    // Major version in the high byte, minor in the low one: 3.1 becomes 0x0301.
    EXPECT_EQ(0x0301, volume.version);
    CFileRecord label(&volume);
    // The mask has to be set before ParseAttributes, which builds the attributes.
    label.attrMask = ntfs::kMaskVolumeRecord;
    ASSERT_TRUE(label.Load(3));
    ASSERT_TRUE(label.ParseAttributes());
    auto* name = static_cast<CAttr_VolName*>(label.FirstAttribute(ntfs::kSlotVolumeName));
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(5u, name->labelLength);
    EXPECT_STREQ("DATA1", name->labelNarrow.get());
    EXPECT_EQ(std::wstring(L"DATA1"), name->labelWide.get());
    CFileRecord file(&volume);
    ASSERT_TRUE(file.Load(16));
    ASSERT_TRUE(file.ParseAttributes());
    EXPECT_TRUE(file.IsDirectory());
    EXPECT_TRUE(file.IsSparse());
    EXPECT_TRUE(file.IsCompressed());
    EXPECT_TRUE(file.IsEncrypted());
}

// Base record 16 with an attribute list; extension records 17 and 18.
class AttrListTest : public ::testing::Test {
protected:
    // The list is resident, so all its entries together with the other attributes must fit in one
    // 1024-byte record.
    Bytes ListAttr(const std::vector<Bytes>& entries) {
        Bytes value;
        for (const Bytes& e : entries)
            Append(value, e);
        return ResidentAttr(0x20, value);
    }
    // An extension record names its base record.
    void PutExtension(uint64_t number, const std::vector<Bytes>& attrs, uint64_t base = 16) {
        Bytes record = FileRecordBytes(attrs);
        // The base reference at 0x20 can be written after the fixups were applied because it
        // doesn't touch a sector end. Its upper 16 bits, the sequence number, stay 0 here.
        PutU64(record, 0x20, base);
        v.PutRecord(number, record);
    }
    // Call this once the image is complete. The CNTFSVolume stays in the fixture because the
    // returned record keeps using it, and a second call would replace it under an earlier record.
    std::unique_ptr<CFileRecord> Parse() {
        ntfs.reset(new CNTFSVolume(&v.device));
        std::unique_ptr<CFileRecord> record(new CFileRecord(ntfs.get()));
        EXPECT_TRUE(record->Load(16));
        record->attrMask = ntfs::kMaskScannedRecord;
        EXPECT_TRUE(record->ParseAttributes());
        return record;
    }
    TestVolume v;
    std::unique_ptr<CNTFSVolume> ntfs;
};

TEST_F(AttrListTest, SplitDataIsMergedInVcnOrderAndReadable) {
    // VCN 0-1 in the base record at LCN 40, VCN 4-5 in record 18 at LCN 60,
    // VCN 2-3 in record 17 at LCN 50; the list names 18 before 17.
    const uint64_t size = 6 * kClusterSize - 10;
    v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                     ListAttr({AttrListEntry(0x10, 16), AttrListEntry(0x80, 16),
                                               AttrListEntry(0x80, 18, 4), AttrListEntry(0x80, 17, 2),
                                               AttrListEntry(0x80, 17, 2)}),
                                     ResidentAttr(0x30, FileNameValue(u"SPLIT", 3)),
                                     NonResidentAttr(0x80, {0x11, 0x02, 40, 0x00}, 0, 1, size)}));
    // Extents that don't start at VCN 0 carry a data size of 0 here, so the size has to come from
    // the base record's extent.
    PutExtension(17, {NonResidentAttr(0x80, {0x11, 0x02, 50, 0x00}, 2, 3, 0)});
    PutExtension(18, {NonResidentAttr(0x80, {0x11, 0x02, 60, 0x00}, 4, 5, 0)});
    const Bytes content = Pattern(6 * kClusterSize, 9);
    v.PutClusters(40, Bytes(content.begin(), content.begin() + 2 * kClusterSize));
    v.PutClusters(50, Bytes(content.begin() + 2 * kClusterSize, content.begin() + 4 * kClusterSize));
    v.PutClusters(60, Bytes(content.begin() + 4 * kClusterSize, content.end()));
    auto record = Parse();
    ASSERT_EQ(1, record->attrLists[ntfs::kSlotData].GetCount());
    auto* data = static_cast<CAttrNonResident*>(record->UnnamedData());
    EXPECT_EQ(std::vector<DecodedRun>({{40, 2, 0, 1}, {50, 2, 2, 3}, {60, 2, 4, 5}}), RunsOf(data->runs))
        << "sorted by VCN; record 17 listed twice contributes once";
    EXPECT_EQ(5u, data->LastVcn()) << "the furthest extent, though record 17 was merged last";
    // Offset 24565 is the last valid byte. It falls in VCN 5, 4085 bytes into cluster 61, so
    // reading it depends on the extent from record 18 and on the size from the base record.
    uint64_t last = size - 1;
    uint8_t byte = 0;
    uint32_t delivered = 0;
    ASSERT_TRUE(data->ReadBytes(&last, &byte, 1, &delivered));
    EXPECT_EQ(1u, delivered);
    EXPECT_EQ(content[size - 1], byte);
}

TEST_F(AttrListTest, ResidentNamedStreamIsLoggedAndKept) {
    v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                     ListAttr({AttrListEntry(0x80, 17)}),
                                     ResidentAttr(0x30, FileNameValue(u"ADS", 3)),
                                     NonResidentAttr(0x80, {0x11, 0x01, 40, 0x00}, 0, 0, 100)}));
    PutExtension(17, {ResidentAttr(0x80, {1, 2, 3}, u"extra")});
    LogCapture log;
    auto record = Parse();
    // The unnamed stream and the resident one named "extra" are both kept; the log line doesn't
    // mean the attribute was dropped.
    EXPECT_EQ(2, record->attrLists[ntfs::kSlotData].GetCount());
    EXPECT_EQ(1u, log.Count("ATTR with ATTR_LIST is a resident attribute!\r\n"));
}

TEST_F(AttrListTest, DifferentNamesStayApart) {
    v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                     ListAttr({AttrListEntry(0x80, 17), AttrListEntry(0x80, 18)}),
                                     ResidentAttr(0x30, FileNameValue(u"TWO", 3)),
                                     NonResidentAttr(0x80, {0x11, 0x01, 40, 0x00}, 0, 0, 2 * kClusterSize)}));
    // This stream covers VCN 0 to 2 and would collide with the unnamed one if extents were matched
    // by type alone. Record 18 has no name and continues the base record's stream at VCN 1.
    PutExtension(17, {NonResidentAttr(0x80, {0x11, 0x03, 70, 0x00}, 0, 2, 3 * kClusterSize, u"named")});
    PutExtension(18, {NonResidentAttr(0x80, {0x11, 0x01, 50, 0x00}, 1, 1, 0)});
    auto record = Parse();
    ASSERT_EQ(2, record->attrLists[ntfs::kSlotData].GetCount());
    auto* unnamed = static_cast<CAttrNonResident*>(record->UnnamedData());
    EXPECT_EQ(std::vector<DecodedRun>({{40, 1, 0, 0}, {50, 1, 1, 1}}), RunsOf(unnamed->runs));
    EXPECT_EQ(1u, unnamed->LastVcn());
    // The base record's stream comes first in the slot, so the named one is at the tail.
    auto* named = static_cast<CAttrNonResident*>(record->attrLists[ntfs::kSlotData].tail->item);
    EXPECT_EQ(2u, named->LastVcn());
}

TEST_F(AttrListTest, AnExtensionRecordIsTakenOncePerTypeAndOnlyByItsBase) {
    // Record 17 is named twice for its name; record 18 belongs to record 99.
    v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                     ListAttr({AttrListEntry(0x30, 17), AttrListEntry(0x30, 17),
                                               AttrListEntry(0x80, 18)}),
                                     ResidentAttr(0x30, FileNameValue(u"BASE", 3))}));
    PutExtension(17, {ResidentAttr(0x30, FileNameValue(u"MORE", 1))});
    PutExtension(18, {ResidentAttr(0x80, {1, 2, 3})}, 99);
    auto record = Parse();
    // "BASE" and "MORE" make two; taking record 17 again for its second entry would make three.
    EXPECT_EQ(2, record->attrLists[ntfs::kSlotFileName].GetCount());
    EXPECT_EQ(nullptr, record->UnnamedData()) << "another file's extension record";
}

TEST_F(AttrListTest, AListLongerThanNtfsAllowsIsNotFollowed) {
    // One 32-byte entry more than the limit. The cluster count is rounded up and has to fit the
    // single length byte of the run below.
    const uint64_t size = ntfs::kMaxAttributeListSize + 32;
    const uint64_t clusters = (size + kClusterSize - 1) / kClusterSize;
    Bytes list;
    for (uint64_t at = 0; at < size; at += 32)
        Append(list, AttrListEntry(0x30, 17));
    v.PutClusters(40, list);
    v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                     NonResidentAttr(0x20, {0x11, uint8_t(clusters), 40}, 0, clusters - 1, size),
                                     ResidentAttr(0x30, FileNameValue(u"BASE", 3))}));
    PutExtension(17, {ResidentAttr(0x30, FileNameValue(u"MORE", 1))});
    auto record = Parse();
    // Every entry names a valid record 17, so following even one of them would add "MORE" and give
    // a count of 2.
    EXPECT_EQ(1, record->attrLists[ntfs::kSlotFileName].GetCount());
}

TEST_F(AttrListTest, DamagedListsEndTheWalk) {
    // A zero-length entry would repeat forever; an entry naming an attribute
    // list in another record would recurse.
    v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                     ListAttr({AttrListEntry(0x20, 17), AttrListEntry(0x80, 17, 0, 0),
                                               AttrListEntry(0x80, 18)}),
                                     ResidentAttr(0x30, FileNameValue(u"LOOP", 3))}));
    PutExtension(17, {ResidentAttr(0x20, AttrListEntry(0x20, 16))});
    // This data is valid and its list entry is sound, so it stays unseen only because the walk
    // stops at the zero-length entry before it.
    PutExtension(18, {ResidentAttr(0x80, {1})});
    auto record = Parse();
    EXPECT_EQ(nullptr, record->UnnamedData()) << "the walk ended at the zero length";
}

}  // namespace
