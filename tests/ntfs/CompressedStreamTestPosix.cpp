// Compressed streams read a compression unit at a time: which units are
// stored raw, compressed or not at all is told by the runs alone, and a
// compressed unit that ntfs-3g wrote (tests/fixtures/lznt1) reads back as
// The Sleuth Kit reads it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ntfs/AttrBase.h"
#include "engine/ntfs/CompressedStream.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/NTFSVolume.h"
#include "tests/ntfs/LogCapture.h"
#include "tests/ntfs/NtfsImage.h"
#include "tests/support/ToolRun.h"

using ntfs::UnitKind;

namespace {

const std::string kFixtures = std::string(VZ_SOURCE_DIR) + "/tests/fixtures/lznt1/";
const uint32_t kUnitClusters = 16;
const size_t kUnitBytes = kUnitClusters * kClusterSize;

tagDataRun_Entry RunAt(int64_t lcn, uint64_t vcnFirst, uint64_t length) {
    return {lcn, length, vcnFirst, vcnFirst + length - 1};
}

TEST(CompressedStreamTest, UnitKindComesFromTheRuns) {
    const struct {
        const char* why;
        std::vector<tagDataRun_Entry> runs;
        uint64_t firstVcn;
        UnitKind kind;
        std::vector<std::pair<int64_t, uint64_t>> extents;
    } kCases[] = {
        {"every cluster on disk: raw", {RunAt(100, 0, 16)}, 0, UnitKind::kRaw, {{100, 16}}},
        {"raw across two runs", {RunAt(100, 0, 10), RunAt(300, 10, 6)}, 0, UnitKind::kRaw, {{100, 10}, {300, 6}}},
        {"clusters then a sparse run: compressed", {RunAt(100, 0, 3), RunAt(kSparseLcn, 3, 13)}, 0,
         UnitKind::kCompressed, {{100, 3}}},
        {"second unit inside longer runs", {RunAt(100, 0, 20), RunAt(kSparseLcn, 20, 12)}, 16, UnitKind::kCompressed,
         {{116, 4}}},
        {"all sparse: zeros", {RunAt(100, 0, 16), RunAt(kSparseLcn, 16, 16)}, 16, UnitKind::kZeros, {}},
        {"runs end inside the unit: a short last unit, raw", {RunAt(100, 0, 16), RunAt(200, 16, 3)}, 16,
         UnitKind::kRaw, {{200, 3}}},
        {"runs end before the unit: nothing stored", {RunAt(100, 0, 16)}, 16, UnitKind::kZeros, {}},
        {"a cluster after a sparse one is damage", {RunAt(kSparseLcn, 0, 8), RunAt(100, 8, 8)}, 0, UnitKind::kDamaged,
         {}},
        {"a gap in the runs ends the unit", {RunAt(100, 0, 2), RunAt(200, 5, 11)}, 0, UnitKind::kRaw, {{100, 2}}},
    };
    for (const auto& c : kCases) {
        const ntfs::UnitLayout layout = ntfs::DescribeUnit(c.runs, c.firstVcn, kUnitClusters);
        EXPECT_EQ(c.kind, layout.kind) << c.why;
        std::vector<std::pair<int64_t, uint64_t>> extents;
        uint64_t stored = 0;
        for (const ntfs::UnitExtent& e : layout.extents) {
            extents.push_back({e.lcn, e.clusters});
            stored += e.clusters;
        }
        EXPECT_EQ(c.extents, extents) << c.why;
        EXPECT_EQ(stored, layout.storedClusters) << c.why;
    }
}

std::string Unxz(const std::string& path) {
    const Command run = RunTool("xz -dc '" + path + "'");
    EXPECT_EQ(0, run.exitCode) << path;
    return run.output;
}

Bytes Pattern(size_t size, uint8_t seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(i * 13 + seed + i / 509);
    return b;
}

// A compressed file of four units: the "text" unit ntfs-3g compressed into
// its first clusters, a raw unit, an all-sparse unit and a short raw unit of
// three clusters that ends the runs.
struct CompressedFile {
    TestVolume volume;
    std::unique_ptr<CNTFSVolume> ntfs;
    std::unique_ptr<CFileRecord> record;
    std::string compressed, plain;
    Bytes raw = Pattern(kUnitBytes, 1), shortTail = Pattern(3 * kClusterSize, 2);
    uint8_t storedClusters = 0;

    CompressedFile() {
        compressed = Unxz(kFixtures + "text.unit.xz");
        plain = Unxz(kFixtures + "text.plain.xz");
        storedClusters = static_cast<uint8_t>((compressed.size() + kClusterSize - 1) / kClusterSize);
        const uint8_t rest = static_cast<uint8_t>(kUnitClusters - storedClusters);
        // LCN 40: the compressed unit; 60: the raw unit; 80: the short one.
        const Bytes runList = {0x11, storedClusters, 40, 0x01, rest, 0x11, 16, 20, 0x01, 16, 0x11, 3, 20, 0x00};
        const uint64_t size = 3 * kUnitBytes + 3 * kClusterSize - 100;
        Bytes data = NonResidentAttr(0x80, runList, 0, 3 * kUnitClusters + 2, size);
        PutU16(data, ntfs::kAttrFlags, 0x0001);
        data[ntfs::kAttrCompressionUnit] = ntfs::kCompressionUnitExponent;
        Bytes stored(compressed.begin(), compressed.end());
        stored.resize(storedClusters * kClusterSize, 0);
        volume.PutClusters(40, stored);
        volume.PutClusters(60, raw);
        volume.PutClusters(80, shortTail);
        volume.PutRecord(16, volume.FileRecord(u"F", {data}));
        ntfs.reset(new CNTFSVolume(&volume.device));
        record.reset(new CFileRecord(ntfs.get()));
        EXPECT_TRUE(record->Load(16));
        EXPECT_TRUE(record->ParseAttributes());
    }
    CAttrNonResident& Data() { return *static_cast<CAttrNonResident*>(record->UnnamedData()); }
};

TEST(CompressedStreamTest, UnitsReadBackAsNtfsReadsThem) {
    if (RunTool("command -v xz").exitCode != 0)
        GTEST_SKIP() << "xz missing";
    CompressedFile f;
    ASSERT_TRUE(ntfs::IsCompressedStream(f.Data()));
    ASSERT_EQ(kUnitClusters, ntfs::CompressionUnitClusters(f.Data()));
    ASSERT_LT(f.storedClusters, kUnitClusters) << "the fixture's unit is compressed";
    ntfs::CompressedStreamReader reader(f.Data(), kUnitClusters);
    ASSERT_EQ(kUnitBytes, reader.UnitBytes());

    Bytes want0(f.plain.begin(), f.plain.end());
    want0.resize(kUnitBytes, 0);
    Bytes want3 = f.shortTail;
    want3.resize(kUnitBytes, 0);
    const Bytes wanted[] = {want0, f.raw, Bytes(kUnitBytes, 0), want3};
    for (uint64_t unit = 0; unit < 4; ++unit) {
        Bytes out(kUnitBytes, 0xEE);
        EXPECT_EQ(ntfs::CompressedStreamReader::kRead, reader.ReadUnit(unit, out.data())) << unit;
        EXPECT_TRUE(out == wanted[unit]) << "unit " << unit;
    }
}

TEST(CompressedStreamTest, DamagedStreamsAndFailedReadsAreReported) {
    if (RunTool("command -v xz").exitCode != 0)
        GTEST_SKIP() << "xz missing";
    {
        CompressedFile f;
        // A chunk header without the signature 3 in bits 12 to 14.
        f.volume.PutClusters(40, Bytes{0xFF, 0x0F});
        ntfs::CompressedStreamReader reader(f.Data(), kUnitClusters);
        Bytes out(kUnitBytes);
        EXPECT_EQ(ntfs::CompressedStreamReader::kDamaged, reader.ReadUnit(0, out.data()));
    }
    {
        CompressedFile f;
        f.volume.device.failingSectors.insert(61 * (kClusterSize / 512));
        ntfs::CompressedStreamReader reader(f.Data(), kUnitClusters);
        Bytes out(kUnitBytes, 0xEE);
        LogCapture log;
        EXPECT_EQ(ntfs::CompressedStreamReader::kReadFailed, reader.ReadUnit(1, out.data()));
        EXPECT_EQ(Bytes(kClusterSize, 0), Bytes(out.begin() + kClusterSize, out.begin() + 2 * kClusterSize))
            << "the unreadable cluster reads as zeros";
    }
}

TEST(CompressedStreamTest, OnlyTheUnitSizeNtfsWritesIsAccepted) {
    for (uint8_t exponent : {0, 3, 4, 5, 16, 255}) {
        TestVolume volume;
        Bytes data = NonResidentAttr(0x80, {0x11, 0x01, 40, 0x01, 0x0F, 0x00}, 0, 15, 100);
        PutU16(data, ntfs::kAttrFlags, 0x0001);
        data[ntfs::kAttrCompressionUnit] = exponent;
        volume.PutRecord(16, volume.FileRecord(u"F", {data}));
        CNTFSVolume ntfsVolume(&volume.device);
        CFileRecord record(&ntfsVolume);
        ASSERT_TRUE(record.Load(16));
        ASSERT_TRUE(record.ParseAttributes());
        const CAttrNonResident& stream = *static_cast<CAttrNonResident*>(record.UnnamedData());
        EXPECT_EQ(exponent == 4 ? 16u : 0u, ntfs::CompressionUnitClusters(stream)) << int(exponent);
    }
}

}  // namespace
