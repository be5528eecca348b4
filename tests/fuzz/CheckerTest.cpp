// The checks the fuzz target makes after a finished conversion must pass a
// sound conversion of a seed volume and catch each kind of damage done to
// it afterwards; a check that cannot fail would let the fuzzer pass faults.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/fat32/Layout.h"
#include "engine/write/UndoArea.h"
#include "tests/fuzz/Fat32Check.h"
#include "tests/fuzz/FuzzEntry.h"
#include "tests/fuzz/MemoryVolume.h"
#include "tests/fuzz/NtfsFreeSectors.h"
#include "tests/fuzz/UndoRoundTrip.h"
#include "tests/fuzz/WriteOrder.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace fat32;

const uint32_t kSector = CVolumeDevice::kSectorSize;

std::unique_ptr<MemoryVolume> DemoVolume() {
    QuietFuzzLog();
    const std::string bytes = ReadWholeFile(std::string(VZ_FUZZ_DIR) + "/seeds/e2e-demo");
    EXPECT_FALSE(bytes.empty());
    return LayOutFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void Convert(MemoryVolume& volume) {
    VolumeShape shape;
    shape.sectors = static_cast<int64_t>(volume.Sectors());
    shape.geometry = {0, 12, 255, 63, kSector};
    ConversionOptions options;
    options.posixOnlyNames = true;
    volume.writesAllowed = true;
    ConvertNtfsToFat32(nullptr, volume, shape, options);
}

// Where the converted volume keeps its FATs, clusters and root folder.
struct Fat32View {
    explicit Fat32View(MemoryVolume& volume) : volume(volume) {
        const uint8_t* boot = volume.Sector(0);
        reserved = le16(boot + offsetof(RawBootSector, reservedSectors));
        fatSectors = le32(boot + offsetof(RawBootSector, sectorsPerFat32));
        perCluster = boot[offsetof(RawBootSector, sectorsPerCluster)];
        root = le32(boot + offsetof(RawBootSector, rootCluster));
    }
    uint8_t* Entry(uint32_t cluster, int fatCopy) {
        return volume.Sector(reserved + uint64_t(fatCopy) * fatSectors) + size_t{cluster} * 4;
    }
    void SetBoth(uint32_t cluster, uint32_t value) {
        putLe32(Entry(cluster, 0), value);
        putLe32(Entry(cluster, 1), value);
    }
    uint8_t* Cluster(uint32_t cluster) {
        return volume.Sector(reserved + 2 * uint64_t{fatSectors} + uint64_t{cluster - 2} * perCluster);
    }
    static uint32_t First(const uint8_t* entry) { return uint32_t{le16(entry + 20)} << 16 | le16(entry + 26); }
    // The first short entry in the root folder that matches.
    uint8_t* RootEntry(const std::function<bool(const uint8_t*)>& wanted) {
        uint8_t* entries = Cluster(root);
        for (uint32_t i = 0; i < perCluster * kSector / kDirEntrySize; ++i) {
            uint8_t* entry = entries + size_t{i} * kDirEntrySize;
            if (entry[0] == 0)
                break;
            if (entry[11] != kAttrLongName && wanted(entry))
                return entry;
        }
        ADD_FAILURE() << "no such entry in the root folder";
        static uint8_t spare[kDirEntrySize];
        return spare;
    }
    uint8_t* FileEntry() {
        return RootEntry([](const uint8_t* e) { return !(e[11] & (kAttrDirectory | kAttrVolumeId)) && le32(e + 28); });
    }
    uint8_t* FolderEntry() {
        return RootEntry([](const uint8_t* e) { return (e[11] & kAttrDirectory) != 0; });
    }
    uint32_t FreeCluster() {
        for (uint32_t cluster = 3;; ++cluster)
            if (le32(Entry(cluster, 0)) == 0)
                return cluster;
    }

    MemoryVolume& volume;
    uint32_t reserved, fatSectors, perCluster, root;
};

TEST(Fat32Check, PassesTheConvertedSeedAndCatchesEachDamage) {
    const struct {
        const char* why;
        std::function<void(Fat32View&)> damage;
        const char* fault;
    } kCases[] = {
        {"nothing", [](Fat32View&) {}, ""},
        {"no signature", [](Fat32View& v) { v.volume.Sector(0)[510] = 0; }, "55 AA"},
        {"a backup boot sector of its own", [](Fat32View& v) { v.volume.Sector(kBackupBootSector)[3] ^= 1; },
         "backup boot sector"},
        {"more sectors than the volume",
         [](Fat32View& v) {
             for (uint64_t sector : {uint64_t{0}, uint64_t{kBackupBootSector}})
                 putLe32(v.volume.Sector(sector) + offsetof(RawBootSector, totalSectors32),
                         static_cast<uint32_t>(v.volume.Sectors() + 1));
         },
         "claims"},
        {"FAT copies that differ", [](Fat32View& v) { v.Entry(v.FreeCluster(), 1)[0] = 1; }, "FAT copies differ"},
        {"a file chain that loops",
         [](Fat32View& v) {
             const uint32_t first = Fat32View::First(v.FileEntry());
             uint32_t last = first;
             while (le32(v.Entry(last, 0)) < 0x0FFFFFF8)
                 last = le32(v.Entry(last, 0));
             v.SetBoth(last, first);
         },
         "already in a chain"},
        {"a size the chain does not fit",
         [](Fat32View& v) {
             uint8_t* entry = v.FileEntry();
             putLe32(entry + 28, le32(entry + 28) + v.perCluster * kSector);
         },
         "instead of"},
        {"a chain into a free cluster",
         [](Fat32View& v) { v.SetBoth(Fat32View::First(v.FileEntry()), v.FreeCluster()); }, "free or bad"},
        {"a cluster in no chain", [](Fat32View& v) { v.SetBoth(v.FreeCluster(), kEndOfChain); }, "in no chain"},
        {"a folder whose . names another",
         [](Fat32View& v) { v.Cluster(Fat32View::First(v.FolderEntry()))[26] ^= 1; }, ". or .. names"},
        {"a long name whose checksum is wrong",
         [](Fat32View& v) {
             uint8_t* entry = v.FileEntry();
             entry[0] ^= 1;  // the short name its long entries were summed over
         },
         "checksum"},
    };
    for (const auto& c : kCases) {
        const std::unique_ptr<MemoryVolume> volume = DemoVolume();
        Convert(*volume);
        Fat32View view(*volume);
        c.damage(view);
        const std::string fault = CheckFat32Volume(*volume);
        if (*c.fault == 0)
            EXPECT_EQ("", fault) << c.why;
        else
            EXPECT_NE(std::string::npos, fault.find(c.fault)) << c.why << ": " << fault;
    }
}

// The round trip over the volume's own undo data, with the free space
// holding zeros (mkntfs leaves it so) or old bytes, which the undo data does
// not keep: there the conversion's bytes may stay, anywhere else not.
TEST(UndoRoundTrip, PassesAnUndoAndCatchesSectorsNotPutBack) {
    for (bool oldBytesInFreeSpace : {false, true}) {
        SCOPED_TRACE(oldBytesInFreeSpace ? "old bytes in the free space" : "zeros in the free space");
        const std::unique_ptr<MemoryVolume> volume = DemoVolume();
        const NtfsFreeSectors ntfsFree(*volume);
        uint64_t freeSector = 0;
        for (uint64_t sector = volume->Sectors(); sector-- > 0;) {
            if (!ntfsFree.Free(sector))
                continue;
            freeSector = sector;
            if (oldBytesInFreeSpace)
                std::memset(volume->Sector(sector), 0xA5, kSector);
        }
        ASSERT_NE(0u, freeSector);
        Convert(*volume);
        std::vector<UndoRun> runs;
        std::string why;
        ASSERT_TRUE(ReadUndoRuns(*volume, &runs, &why)) << why;
        ASSERT_FALSE(runs.empty());
        UndoNtfsToFat32(*volume);
        EXPECT_EQ("", CheckUndone(*volume, ntfsFree, runs));

        // The first sector the conversion wrote in the undo data's first run.
        const uint64_t undoSector = runs.front().sector;
        std::memset(volume->Sector(undoSector), 0x5A, kSector);
        EXPECT_EQ(oldBytesInFreeSpace, CheckUndone(*volume, ntfsFree, runs).empty());
        std::memcpy(volume->Sector(undoSector), volume->Original(undoSector), kSector);

        volume->Sector(0)[100] ^= 1;
        EXPECT_NE(std::string::npos, CheckUndone(*volume, ntfsFree, runs).find("sector 0 "));
    }
}

TEST(UndoRoundTrip, FindsNoRunsWithoutALocator) {
    const std::unique_ptr<MemoryVolume> volume = DemoVolume();
    std::vector<UndoRun> runs;
    std::string why;
    EXPECT_FALSE(ReadUndoRuns(*volume, &runs, &why));
    EXPECT_NE(std::string::npos, why.find("no locator"));
}

TEST(WriteOrder, HoldsOnlyForTheSafeOrder) {
    const std::unique_ptr<MemoryVolume> volume = DemoVolume();
    const NtfsFreeSectors ntfsFree(*volume);
    uint64_t freeSector = 0;
    for (uint64_t sector = 1; sector < volume->Sectors() && freeSector == 0; ++sector)
        if (ntfsFree.Free(sector))
            freeSector = sector;
    ASSERT_NE(0u, freeSector);
    typedef MemoryVolume::Event E;
    const E freeWrite{freeSector, 1}, locator{undo::kLocatorSector, 1}, usedWrite{1, 1}, boot{0, 1}, flush{0, 0};
    const struct {
        const char* why;
        std::vector<E> events;
        const char* fault;
    } kCases[] = {
        {"the safe order", {freeWrite, flush, locator, flush, usedWrite, flush, boot, flush}, ""},
        {"NTFS's sectors first", {usedWrite, flush, locator, flush, boot, flush}, "before the locator"},
        {"no locator", {freeWrite, flush, boot, flush}, "never written"},
        {"the locator with others", {freeWrite, flush, E{undo::kLocatorSector, 2}, flush, boot, flush}, "with other"},
        {"no flush before the locator", {freeWrite, locator, flush, boot, flush}, "between the clusters"},
        {"no flush after the locator", {freeWrite, flush, locator, usedWrite, flush, boot, flush}, "right after"},
        {"no flush before the boot sector",
         {freeWrite, flush, locator, flush, usedWrite, boot, flush},
         "before the boot"},
        {"no flush after the boot sector", {freeWrite, flush, locator, flush, boot}, "after the boot"},
        {"a write after the boot sector",
         {freeWrite, flush, locator, flush, boot, flush, usedWrite, flush},
         "after the boot"},
        {"the boot sector twice", {freeWrite, flush, locator, flush, boot, flush, boot, flush}, "twice"},
        {"the boot sector with others", {freeWrite, flush, locator, flush, E{0, 2}, flush}, "with other sectors"},
    };
    for (const auto& c : kCases) {
        const std::string fault = CheckWriteOrder(c.events, ntfsFree);
        if (*c.fault == 0)
            EXPECT_EQ("", fault) << c.why;
        else
            EXPECT_NE(std::string::npos, fault.find(c.fault)) << c.why << ": " << fault;
    }
}

}  // namespace
