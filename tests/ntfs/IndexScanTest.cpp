// The directory index walk and the tree scan, against byte-level images.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/Utf.h"
#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/DirectoryIndex.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/VolumeTree.h"
#include "tests/ntfs/LogCapture.h"
#include "tests/ntfs/NtfsImage.h"

namespace {

const uint32_t kDirFlag = 0x10000000;

Bytes Entry(uint64_t record, const std::u16string& name, uint8_t nameSpace = 3, uint32_t flags = 0,
            uint16_t sequence = 1) {
    return IndexEntry(record, sequence, FileNameValue(name, nameSpace, 5, flags));
}

Bytes Entries(const std::vector<Bytes>& entries) {
    Bytes all;
    for (const Bytes& e : entries)
        Append(all, e);
    Append(all, LastEntry());
    return all;
}

// A directory record whose index has root entries and blocks at lcn.
Bytes DirectoryRecord(const std::u16string& name, const Bytes& rootEntries, uint8_t rootFlags,
                      uint8_t blockCount = 0, uint64_t lcn = 0, int bitmapByte = -1) {
    std::vector<Bytes> attrs = {ResidentAttr(0x10, StdInfoValue(0)),
                                ResidentAttr(0x30, FileNameValue(name, 3, 5, kDirFlag)),
                                ResidentAttr(0x90, IndexRootValue(rootEntries, rootFlags), u"$I30")};
    if (blockCount)
        attrs.push_back(NonResidentAttr(0xA0, {0x11, blockCount, uint8_t(lcn)}, 0, blockCount - 1,
                                        uint64_t{blockCount} * kBlockSize, u"$I30"));
    if (bitmapByte >= 0)
        attrs.push_back(ResidentAttr(0xB0, {uint8_t(bitmapByte), 0, 0, 0, 0, 0, 0, 0}, u"$I30"));
    return FileRecordBytes(attrs, 3);
}

// Directory "F" whose empty root says its entries go on in index blocks,
// with the index attributes given.
Bytes BlockedDirectory(const std::vector<Bytes>& indexAttrs) {
    std::vector<Bytes> attrs = {ResidentAttr(0x10, StdInfoValue(0)),
                                ResidentAttr(0x30, FileNameValue(u"F", 3, 5, kDirFlag)),
                                ResidentAttr(0x90, IndexRootValue(Entries({}), 1), u"$I30")};
    attrs.insert(attrs.end(), indexAttrs.begin(), indexAttrs.end());
    return FileRecordBytes(attrs, 3);
}

Bytes File(TestVolume& v, const std::u16string& name, const std::vector<Bytes>& extra = {}) {
    return v.FileRecord(name, extra);
}

class NameCollector : public IIndexVisitor {
public:
    void VisitEntries(CSList<CIndexEntry>& entries) override {
        for (auto* node = entries.head; node; node = node->next) {
            wchar_t name[256];
            names.push_back(node->item->CopyName(name) ? WideToAnsi(name) : "(end)");
        }
    }
    void IndexDamaged(uint64_t block) override { damaged.push_back(block); }
    std::vector<std::string> names;
    std::vector<uint64_t> damaged;
};

// *reads, when given, gets the device reads of the walk alone.
NameCollector Enumerate(TestVolume& v, const Bytes& directory, int* reads = nullptr) {
    v.PutRecord(20, directory);
    CNTFSVolume volume(&v.device);
    CFileRecord record(&volume);
    record.attrMask = ntfs::kMaskScannedRecord;
    EXPECT_TRUE(record.Load(20));
    EXPECT_TRUE(record.ParseAttributes());
    NameCollector collector;
    const int readsBefore = v.device.reads;
    EnumerateDirectory(record, collector);
    if (reads)
        *reads = v.device.reads - readsBefore;
    return collector;
}

typedef std::vector<std::string> Names;

TEST(DirectoryIndexTest, SmallDirectoryYieldsItsRootEntriesAndTheEnd) {
    TestVolume v;
    auto c = Enumerate(v, DirectoryRecord(u"D", Entries({Entry(30, u"A"), Entry(31, u"B")}), 0));
    EXPECT_EQ(Names({"A", "B", "(end)"}), c.names);
    EXPECT_TRUE(c.damaged.empty());
}

TEST(DirectoryIndexTest, BlocksFollowTheRootInBlockOrderAndDamageIsReported) {
    TestVolume v;
    v.PutClusters(40, IndexBlockBytes(Entries({Entry(30, u"B0")})));
    Bytes torn = IndexBlockBytes(Entries({Entry(31, u"B1")}));
    PutU16(torn, 1022, 0xBEEF);
    v.PutClusters(41, torn);
    v.PutClusters(42, IndexBlockBytes(Entries({Entry(32, u"B2")})));
    auto c = Enumerate(v, DirectoryRecord(u"D", Entries({Entry(33, u"R")}), 1, 3, 40, 0x07));
    EXPECT_EQ(Names({"R", "(end)", "B0", "(end)", "B2", "(end)"}), c.names);
    EXPECT_EQ(std::vector<uint64_t>({1}), c.damaged);
}

// Blocks are read a window at a time; a window that does not read leaves
// each block to a read of its own, and only the unreadable one is lost.
TEST(DirectoryIndexTest, BlocksAreReadTogetherAndAnUnreadableOneFailsAlone) {
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        TestVolume v;
        for (uint8_t i = 0; i < 4; ++i)
            v.PutClusters(40 + i, IndexBlockBytes(Entries({Entry(30 + i, u"B" + std::u16string(1, u'0' + i))})));
        if (failing)
            v.device.failingSectors.insert(42 * (kClusterSize / CVolumeDevice::kSectorSize));
        int reads = 0;
        auto c = Enumerate(v, DirectoryRecord(u"D", Entries({}), 1, 4, 40, 0x0F), &reads);
        if (failing) {
            EXPECT_EQ(Names({"(end)", "B0", "(end)", "B1", "(end)", "B3", "(end)"}), c.names);
            EXPECT_EQ(std::vector<uint64_t>({2}), c.damaged);
            EXPECT_EQ(5, reads) << "the window, then each block once";
        } else {
            EXPECT_EQ(Names({"(end)", "B0", "(end)", "B1", "(end)", "B2", "(end)", "B3", "(end)"}), c.names);
            EXPECT_TRUE(c.damaged.empty());
            EXPECT_EQ(1, reads) << "four blocks of one run in one read";
        }
    }
}

TEST(DirectoryIndexTest, BlocksTheBitmapMarksFreeAreNotRead) {
    TestVolume v;
    v.PutClusters(40, IndexBlockBytes(Entries({Entry(30, u"LIVE")})));
    v.PutClusters(41, IndexBlockBytes(Entries({Entry(31, u"DELETED")})));
    auto c = Enumerate(v, DirectoryRecord(u"D", Entries({}), 1, 2, 40, 0x01));
    EXPECT_EQ(Names({"(end)", "LIVE", "(end)"}), c.names);
    EXPECT_TRUE(c.damaged.empty());
}

TEST(DirectoryIndexTest, DamagedIndexesStopOrAreReported) {
    {
        TestVolume v;  // a view index (type 0) has no members
        Bytes dir = FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                     ResidentAttr(0x30, FileNameValue(u"V", 3)),
                                     ResidentAttr(0x90, IndexRootValue(Entries({Entry(30, u"A")}), 0, 0))}, 3);
        EXPECT_TRUE(Enumerate(v, dir).names.empty());
    }
    {
        TestVolume v;  // root says "more in blocks" but there are none: members are lost
        auto c = Enumerate(v, DirectoryRecord(u"D", Entries({Entry(30, u"A")}), 1));
        EXPECT_EQ(Names({"A", "(end)"}), c.names);
        EXPECT_EQ(std::vector<uint64_t>({0}), c.damaged);
    }
    {
        TestVolume v;  // blocks without a bitmap to say which are live
        v.PutClusters(40, IndexBlockBytes(Entries({Entry(30, u"B0")})));
        auto c = Enumerate(v, DirectoryRecord(u"D", Entries({}), 1, 1, 40));
        EXPECT_EQ(std::vector<uint64_t>({0}), c.damaged);
    }
    {
        TestVolume v;  // a block in use beyond the allocation
        v.PutClusters(40, IndexBlockBytes(Entries({Entry(30, u"B0")})));
        auto c = Enumerate(v, DirectoryRecord(u"D", Entries({}), 1, 1, 40, 0x03));
        EXPECT_EQ(Names({"(end)", "B0", "(end)"}), c.names);
        EXPECT_EQ(std::vector<uint64_t>({1}), c.damaged);
    }
    {
        TestVolume v;  // a zero entry length ends the walk before the last entry
        Bytes entries = Entries({Entry(30, u"A"), Entry(31, u"B")});
        PutU16(entries, Entry(30, u"A").size() + 8, 0);
        auto c = Enumerate(v, DirectoryRecord(u"D", entries, 0));
        EXPECT_EQ(Names({"A"}), c.names);
        EXPECT_EQ(std::vector<uint64_t>({kIndexRootList}), c.damaged);
    }
    {
        TestVolume v;  // an entry reaching past the root value
        Bytes entries = Entries({Entry(30, u"A")});
        PutU16(entries, 8, 0x400);
        auto c = Enumerate(v, DirectoryRecord(u"D", entries, 0));
        EXPECT_TRUE(c.names.empty());
        EXPECT_EQ(std::vector<uint64_t>({kIndexRootList}), c.damaged);
    }
}

// ---- the tree scan ----------------------------------------------------------

struct ScanResult {
    std::vector<std::string> lines;  // "path record" depth first, each link by its own name
    std::wstring refusal;
    int files = -1, directories = -1;
};

void Collect(const FILE_ITEM* item, const std::string& parent, std::vector<std::string>& lines) {
    for (; item; item = item->nextSibling) {
        const std::string path = parent + "/" + WideToAnsi(Utf16ToWide(item->LinkName()));
        lines.push_back(path + " " + std::to_string(item->number));
        Collect(item->firstChild, path, lines);
    }
}

ScanResult Scan(TestVolume& v, const ScanOptions& options = ScanOptions()) {
    ScanResult result;
    CNTFSVolume volume(&v.device);
    try {
        const std::unique_ptr<FileTree> tree = ScanVolumeTree(&volume, options);
        Collect(tree->Root()->firstChild, "", result.lines);
        result.files = totalfiles;
        result.directories = totaldirectories;
    } catch (const SimpleException& e) {
        EXPECT_EQ(1, e.code);
        result.refusal = e.message;
    }
    return result;
}

TEST(DirectoryScanTest, BuildsTheTreeInIndexOrderLeavingOutWhatIsNotConverted) {
    TestVolume v;
    // The root's own entries, then one index block of it.
    v.PutRecord(5, DirectoryRecord(u".", Entries({Entry(5, u"."), Entry(3, u"$Volume"),
                                                  Entry(16, u"LONGNA~1.TXT", 2), Entry(16, u"Long name.txt", 1)}),
                                   1, 1, 43, 0x01));
    v.PutClusters(43, IndexBlockBytes(Entries({Entry(17, u"System Volume Information", 1, kDirFlag | 0x06),
                                               Entry(18, u"System Volume Information", 1, kDirFlag),
                                               Entry(23, u"system volume information", 1, kDirFlag | 0x02),
                                               Entry(19, u"SUB", 3, kDirFlag)})));
    v.PutRecord(23, DirectoryRecord(u"system volume information", Entries({}), 0));
    v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                     ResidentAttr(0x30, FileNameValue(u"Long name.txt", 1)),
                                     ResidentAttr(0x30, FileNameValue(u"LONGNA~1.TXT", 2)),
                                     ResidentAttr(0x80, {1, 2, 3})}));
    v.PutRecord(17, DirectoryRecord(u"System Volume Information", Entries({Entry(20, u"HIDDEN.DAT")}), 0));
    v.PutRecord(18, DirectoryRecord(u"System Volume Information", Entries({}), 0));
    v.PutRecord(20, File(v, u"HIDDEN.DAT"));
    // SUB holds a file in its root, two blocks, and a hard link to record 16.
    v.PutClusters(40, IndexBlockBytes(Entries({Entry(21, u"B.TXT")})));
    v.PutClusters(41, IndexBlockBytes(Entries({Entry(16, u"LINK.TXT")})));
    v.PutRecord(19, DirectoryRecord(u"SUB", Entries({Entry(22, u"A.TXT")}), 1, 2, 40, 0x03));
    v.PutRecord(21, File(v, u"B.TXT"));
    v.PutRecord(22, File(v, u"A.TXT"));
    const ScanResult r = Scan(v);
    ASSERT_EQ(L"", r.refusal);
    EXPECT_EQ(Names({"/Long name.txt 16", "/System Volume Information 18", "/system volume information 23",
                     "/SUB 19", "/SUB/A.TXT 22", "/SUB/B.TXT 21", "/SUB/LINK.TXT 16"}),
              r.lines);
    EXPECT_EQ(4, r.files);
    EXPECT_EQ(3, r.directories);
}

TEST(DirectoryScanTest, StaleEntriesOfFreedOrReusedRecordsAreSkipped) {
    TestVolume v;
    v.PutRoot(Entries({Entry(16, u"FREED.TXT"), Entry(17, u"OLD.TXT", 3, 0, 1), Entry(18, u"LIVE.TXT")}));
    v.PutRecord(16, FileRecordBytes({ResidentAttr(0x30, FileNameValue(u"FREED.TXT", 3))}, 0));
    v.PutRecord(17, FileRecordBytes({ResidentAttr(0x30, FileNameValue(u"NEW.TXT", 3))}, 1, 2));
    v.PutRecord(18, File(v, u"LIVE.TXT"));
    LogCapture log;
    const ScanResult r = Scan(v);
    EXPECT_EQ(Names({"/LIVE.TXT 18"}), r.lines);
    EXPECT_EQ(1, r.files);
    EXPECT_EQ(1u, log.Count("16 File Record does not match its index entry, skipped."));
    EXPECT_EQ(1u, log.Count("17 File Record does not match its index entry, skipped."));
}

TEST(DirectoryScanTest, RefusesWhatCannotBeConvertedWithoutLoss) {
    const std::wstring kChkdsk = L"\nPlease check the volume with chkdsk first and try again.";
    const std::wstring kEncrypted = L"The file 'F' is encrypted, which FAT32 cannot hold.\nPlease decrypt it (remove "
                                    L"its Encrypted attribute) or move it to another volume and try again.";
    const struct {
        const char* why;
        std::function<void(TestVolume&)> build;
        std::wstring message;  // empty: accepted
        const char* logLine;
    } kCases[] = {
        {"POSIX-only name",
         [](TestVolume& v) { v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                                              ResidentAttr(0x30, FileNameValue(u"posix", 0))})); },
         L"Find a NTFS File/Directory 'posix' without Dos and Win namespace,The volume may install an opearting "
         L"system.\nVuzaZeduvu has stopped converting, please move it to the other volume and try again.",
         "there is not Win or Dos NameAttr in 16 File Record 'posix'"},
        {"compressed file is converted",
         [](TestVolume& v) { v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0x800)),
                                                              ResidentAttr(0x30, FileNameValue(u"F", 3))})); },
         L"", ""},
        {"encrypted file",
         [](TestVolume& v) { v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0x4000)),
                                                              ResidentAttr(0x30, FileNameValue(u"F", 3))})); },
         kEncrypted, "The file 'F' is encrypted"},
        {"encrypted data in a file not flagged encrypted",
         [](TestVolume& v) {
             Bytes data = NonResidentAttr(0x80, {0x11, 0x01, 40, 0x00}, 0, 0, 100);
             PutU16(data, ntfs::kAttrFlags, ntfs::kAttrFlagEncrypted);
             v.PutRecord(16, File(v, u"F", {data}));
         },
         kEncrypted, "The file 'F' is encrypted"},
        {"compressed data in units of 8 clusters",
         [](TestVolume& v) {
             Bytes data = NonResidentAttr(0x80, {0x11, 0x01, 40, 0x01, 0x07, 0x00}, 0, 7, 100);
             PutU16(data, ntfs::kAttrFlags, 0x0001);
             data[ntfs::kAttrCompressionUnit] = 3;
             v.PutRecord(16, File(v, u"F", {data}));
         },
         L"The file record of 'F' is damaged." + kChkdsk, "16 File Record has compressed data in units of a size"},
        {"compressed data in units of 16 clusters",
         [](TestVolume& v) {
             Bytes data = NonResidentAttr(0x80, {0x11, 0x01, 40, 0x01, 0x0F, 0x00}, 0, 15, 100);
             PutU16(data, ntfs::kAttrFlags, 0x0001);
             data[ntfs::kAttrCompressionUnit] = 4;
             v.PutRecord(16, File(v, u"F", {data}));
         },
         L"", ""},
        {"4294967295 bytes fit",
         [](TestVolume& v) { v.PutRecord(16, File(v, u"F", {NonResidentAttr(0x80, {0x13, 0x00, 0x00, 0x10, 0x28}, 0, 0xFFFFF, 0xFFFFFFFFull)})); },
         L"", ""},
        {"4294967296 bytes do not",
         [](TestVolume& v) { v.PutRecord(16, File(v, u"F", {NonResidentAttr(0x80, {0x13, 0x00, 0x00, 0x10, 0x28}, 0, 0xFFFFF, 0x100000000ull)})); },
         L"The size of File 'F' is more than 4GB, FAT32 don't support.\n Please split the file, make single file "
         L"less than 4GB.", ""},
        {"sparse file is converted",
         [](TestVolume& v) { v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0x200)),
                                                              ResidentAttr(0x30, FileNameValue(u"F", 3))})); },
         L"", ""},
        {"sparse run in a file not flagged sparse is converted",
         [](TestVolume& v) { v.PutRecord(16, File(v, u"F", {NonResidentAttr(0x80, {0x01, 0x02, 0x00}, 0, 1, 8192)})); },
         L"", ""},
        {"unreadable record",
         [](TestVolume& v) { v.PutRecord(16, Bytes(kRecordSize, 0xEE)); },
         L"The file record of 'F' cannot be read." + kChkdsk, "can't parse a file record 16"},
        {"attributes cannot be built",
         [](TestVolume& v) {
             Bytes data = ResidentAttr(0x80, {1});
             PutU32(data, 0x10, 0x300);
             v.PutRecord(16, File(v, u"F", {data}));
         },
         L"The file record of 'F' is damaged." + kChkdsk, "16 File Record parse failed."},
        {"runs shorter than the data",
         [](TestVolume& v) { v.PutRecord(16, File(v, u"F", {NonResidentAttr(0x80, {0x11, 0x01, 40, 0x00}, 0, 1, 8192)})); },
         L"The file record of 'F' is damaged." + kChkdsk, "16 FR actual data run size 4096 < file size 8192"},
        {"index says directory, record says file",
         [](TestVolume& v) { v.PutRoot(Entries({Entry(16, u"F", 3, kDirFlag)})); v.PutRecord(16, File(v, u"F")); },
         L"The file record of 'F' is damaged." + kChkdsk, ""},
        {"compressed directory is fine",
         [](TestVolume& v) {
             Bytes dir = FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0x800)),
                                          ResidentAttr(0x30, FileNameValue(u"F", 3, 5, kDirFlag)),
                                          ResidentAttr(0x90, IndexRootValue(Entries({}), 0), u"$I30")}, 3);
             v.PutRoot(Entries({Entry(16, u"F", 3, kDirFlag)}));
             v.PutRecord(16, dir);
         },
         L"", ""},
        {"directory containing itself",
         [](TestVolume& v) {
             v.PutRoot(Entries({Entry(16, u"F", 3, kDirFlag)}));
             v.PutRecord(16, DirectoryRecord(u"F", Entries({Entry(16, u"F", 3, kDirFlag)}), 0));
         },
         L"The directory 'F' contains itself or is nested too deeply." + kChkdsk, ""},
        {"directory listed in two folders",
         [](TestVolume& v) {
             v.PutRoot(Entries({Entry(16, u"F", 3, kDirFlag), Entry(17, u"G", 3, kDirFlag)}));
             v.PutRecord(16, DirectoryRecord(u"F", Entries({}), 0));
             v.PutRecord(17, DirectoryRecord(u"G", Entries({Entry(16, u"F", 3, kDirFlag)}), 0));
         },
         L"The directory 'F' is listed in more than one folder." + kChkdsk,
         "16 File Record is a directory listed in more than one place."},
        {"type 0x35 filed in the $FILE_NAME slot",
         [](TestVolume& v) { v.PutRecord(16, File(v, u"F", {ResidentAttr(0x35, FileNameValue(u"X", 3))})); },
         L"The file record of 'F' is damaged." + kChkdsk, "16 File Record parse failed."},
        {"$FILE_NAME flagged non-resident",
         [](TestVolume& v) {
             Bytes name = ResidentAttr(0x30, FileNameValue(u"X", 1));
             name[8] = 1;
             v.PutRecord(16, File(v, u"F", {name}));
         },
         L"The file record of 'F' is damaged." + kChkdsk, "16 File Record parse failed."},
        {"resident $INDEX_ALLOCATION",
         [](TestVolume& v) {
             v.PutRoot(Entries({Entry(16, u"F", 3, kDirFlag)}));
             v.PutRecord(16, BlockedDirectory({ResidentAttr(0xA0, Bytes(64, 0), u"$I30")}));
         },
         L"The file record of 'F' is damaged." + kChkdsk, "16 File Record parse failed."},
        {"index allocation naming more blocks than the device holds",
         [](TestVolume& v) {
             v.PutRoot(Entries({Entry(16, u"F", 3, kDirFlag)}));
             v.PutRecord(16, BlockedDirectory({NonResidentAttr(0xA0, {0x11, 0x01, 40}, 0, 0, uint64_t{1} << 50, u"$I30"),
                                               ResidentAttr(0xB0, {0, 0, 0, 0, 0, 0, 0, 0}, u"$I30")}));
         },
         L"The index of the directory 'F' is damaged." + kChkdsk, "16 File Record has a damaged index."},
        {"damaged index block in use",
         [](TestVolume& v) {
             v.PutRoot(Entries({Entry(16, u"F", 3, kDirFlag)}));
             v.PutRecord(16, DirectoryRecord(u"F", Entries({}), 1, 1, 40, 0x01));
             v.PutClusters(40, Bytes(kBlockSize, 0));
         },
         L"The index of the directory 'F' is damaged." + kChkdsk, "16 File Record has a damaged index."},
    };
    for (const auto& c : kCases) {
        TestVolume v;
        v.PutRoot(Entries({Entry(16, u"F")}));
        c.build(v);
        LogCapture log;
        const ScanResult r = Scan(v);
        EXPECT_EQ(c.message, r.refusal) << c.why;
        if (*c.logLine) {
            EXPECT_EQ(1u, log.Count(c.logLine)) << c.why << "\n" << log.Text();
        }
        if (c.message.empty()) {
            EXPECT_EQ(1u, r.lines.size()) << c.why;
        }
    }
}

TEST(DirectoryScanTest, PosixOnlyNamesAreKeptOnlyWhenAsked) {
    const std::wstring kRefusal =
        L"without Dos and Win namespace,The volume may install an opearting system.\nVuzaZeduvu has stopped "
        L"converting, please move it to the other volume and try again.";
    // A POSIX-named folder holding a POSIX-named file, and a record with no
    // name at all, which no option lets through.
    const auto posixTree = [](TestVolume& v) {
        v.PutRoot(Entries({Entry(16, u"Linux dir", 0, kDirFlag)}));
        v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                         ResidentAttr(0x30, FileNameValue(u"Linux dir", 0, 5, kDirFlag)),
                                         ResidentAttr(0x90, IndexRootValue(Entries({Entry(17, u"notes.md", 0)}), 0),
                                                      u"$I30")},
                                        3));
        v.PutRecord(17, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                         ResidentAttr(0x30, FileNameValue(u"notes.md", 0, 16))}));
    };
    const auto nameless = [](TestVolume& v) {
        v.PutRoot(Entries({Entry(16, u"gone", 0)}));
        v.PutRecord(16, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0))}));
    };
    const struct {
        const char* why;
        std::function<void(TestVolume&)> build;
        bool posixOnlyNames;
        std::vector<std::string> lines;
        std::wstring refusal;
    } kCases[] = {
        {"refused by default", posixTree, false, {}, L"Find a NTFS File/Directory 'Linux dir' " + kRefusal},
        {"kept when asked, with what lies below", posixTree, true, {"/Linux dir 16", "/Linux dir/notes.md 17"}, L""},
        {"a record without names is refused all the same", nameless, true, {}, L"Find a NTFS File/Directory '' " + kRefusal},
    };
    for (const auto& c : kCases) {
        TestVolume v;
        c.build(v);
        ScanOptions options;
        options.posixOnlyNames = c.posixOnlyNames;
        const ScanResult r = Scan(v, options);
        EXPECT_EQ(c.refusal, r.refusal) << c.why;
        EXPECT_EQ(c.lines, r.lines) << c.why;
    }
}

TEST(DirectoryScanTest, VolumeThatIsNotNtfsHasNoRootDirectory) {
    TestVolume v;
    v.image[3] = 'X';
    EXPECT_EQ(L"Cannot read root directory of volume.", Scan(v).refusal);
    TestVolume damaged;
    Bytes root = FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)), ResidentAttr(0x30, Bytes(8, 0))}, 3);
    damaged.PutRecord(5, root);
    EXPECT_EQ(L"Cannot parse attributes", Scan(damaged).refusal);
}

}  // namespace
