// Records read through the MFT's runs come from blocks of whole clusters read
// once: an MFT of three fragments, read in several orders, gives every
// record back, reads each cluster once when taken in order, and an
// unreadable cluster fails only its own records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/NTFSVolume.h"
#include "tests/ntfs/NtfsImage.h"

namespace {

const uint64_t kRecords = 1200;  // 300 clusters: more blocks than the cache keeps
const uint64_t kRecordsPerCluster = kClusterSize / kRecordSize;

struct Fragment {
    uint64_t firstVcn, clusters, lcn;
};
// The first fragment is where TestVolume keeps records 0 to 27.
const Fragment kFragments[] = {{0, 7, TestVolume::kMftLcn}, {7, 150, 400}, {157, 143, 40}};

uint64_t RecordByteOffset(uint64_t number) {
    const uint64_t vcn = number / kRecordsPerCluster;
    for (const Fragment& f : kFragments)
        if (vcn >= f.firstVcn && vcn < f.firstVcn + f.clusters)
            return (f.lcn + vcn - f.firstVcn) * kClusterSize + number % kRecordsPerCluster * kRecordSize;
    ADD_FAILURE() << "record " << number << " outside the fragments";
    return 0;
}

std::u16string NameOf(uint64_t number) {
    const std::string text = "R" + std::to_string(number);
    return std::u16string(text.begin(), text.end());
}

// Every user record holds a file named after its number.
struct FragmentedMft {
    FragmentedMft() {
        const Bytes runs = {0x11, 7, uint8_t(TestVolume::kMftLcn),
                            0x21, 150, 0x8C, 0x01,   // +396: LCN 400
                            0x21, 143, 0x98, 0xFE,   // -360: LCN 40
                            0x00};
        v.PutRecord(0, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                        NonResidentAttr(0x80, runs, 0, kRecords / kRecordsPerCluster - 1,
                                                        kRecords * kRecordSize)}));
        v.PutClusters(700, Bytes(kClusterSize, 0));  // the image reaches past the second fragment
        for (uint64_t number = ntfs::kFirstUserRecord; number < kRecords; ++number) {
            const Bytes record = v.FileRecord(NameOf(number), {});
            std::copy(record.begin(), record.end(), v.image.begin() + RecordByteOffset(number));
        }
    }
    TestVolume v;
};

std::u16string LoadedName(CNTFSVolume& volume, uint64_t number) {
    CFileRecord record(&volume);
    if (!record.Load(number) || !record.ParseAttributes())
        return u"(unreadable)";
    wchar_t name[260];
    const int length = record.CopyLongName(name);
    return std::u16string(name, name + length);
}

TEST(MftCacheTest, EveryRecordInAnyOrderEachClusterReadOnceInOrder) {
    FragmentedMft mft;
    std::vector<uint64_t> ascending, descending, farApart;
    for (uint64_t n = ntfs::kFirstUserRecord; n < kRecords; ++n)
        ascending.push_back(n);
    descending.assign(ascending.rbegin(), ascending.rend());
    // Records 1024 apart lie in blocks that share a place in the cache.
    for (uint64_t n = ntfs::kFirstUserRecord; n + 1024 < kRecords; ++n) {
        farApart.push_back(n);
        farApart.push_back(n + 1024);
    }
    const uint64_t mftSectors = kRecords * kRecordSize / CVolumeDevice::kSectorSize;
    const struct {
        const char* why;
        const std::vector<uint64_t>& order;
        bool eachClusterOnce;
    } kCases[] = {
        {"ascending", ascending, true},
        {"descending", descending, true},
        {"alternating between blocks that evict each other", farApart, false},
    };
    for (const auto& c : kCases) {
        CNTFSVolume volume(&mft.v.device);
        ASSERT_NE(nullptr, volume.mftData) << c.why;
        mft.v.device.sectorsRead = 0;
        for (uint64_t number : c.order)
            ASSERT_EQ(NameOf(number), LoadedName(volume, number)) << c.why << ", record " << number;
        if (c.eachClusterOnce) {
            EXPECT_EQ(mftSectors, mft.v.device.sectorsRead) << c.why;
        }
    }
}

TEST(MftCacheTest, AnUnreadableClusterFailsOnlyItsOwnRecords) {
    FragmentedMft mft;
    const uint64_t badCluster = 125;  // records 500 to 503
    mft.v.device.failingSectors.insert(RecordByteOffset(501) / CVolumeDevice::kSectorSize);
    const struct {
        const char* why;
        uint64_t first, last;
    } kCases[] = {
        {"ascending into the cluster", 480, 520},
        {"starting inside it", 502, 530},
    };
    for (const auto& c : kCases) {
        CNTFSVolume volume(&mft.v.device);
        for (uint64_t number = c.first; number <= c.last; ++number) {
            const bool readable = number / kRecordsPerCluster != badCluster;
            EXPECT_EQ(readable ? NameOf(number) : u"(unreadable)", LoadedName(volume, number))
                << c.why << ", record " << number;
        }
    }
}

TEST(MftCacheTest, RecordsPastTheMftsLengthDoNotLoad) {
    FragmentedMft mft;
    CNTFSVolume volume(&mft.v.device);
    EXPECT_EQ(NameOf(kRecords - 1), LoadedName(volume, kRecords - 1));
    CFileRecord record(&volume);
    EXPECT_FALSE(record.Load(kRecords));
    EXPECT_FALSE(record.Load(kRecords + 100));
}

}  // namespace
