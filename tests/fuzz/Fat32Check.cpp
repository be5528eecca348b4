/*
 * Checks that a volume in memory holds a consistent FAT32 file system and returns the first fault
 * as text, or an empty string if none is found. The walk reads the geometry from the boot sector,
 * compares the two FATs, follows the folder tree from the root and finally looks for allocated
 * clusters that no chain reached. The order matters: each step relies on bounds and values the
 * steps before it have checked. Every cluster followed is marked in one shared table, which
 * exposes loops, shared clusters and lost ones. A fault is thrown from wherever it is found and
 * turned into the returned text at the entry point.
 */
#include "tests/fuzz/Fat32Check.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "engine/fat32/Layout.h"
#include "tests/fuzz/MemoryVolume.h"

using namespace fat32;

namespace {

// FAT32 is told from FAT16 by the cluster count alone, and 65525 is the smallest count that makes
// a volume FAT32.
const uint32_t kMinFat32Clusters = 65525;
// Any masked FAT entry from this value up ends a chain, not just one particular mark.
const uint32_t kFirstEndMark = 0x0FFFFFF8;
const uint32_t kBadCluster = 0x0FFFFFF7;
const uint64_t kMaxDirectoryBytes = uint64_t{65536} * kDirEntrySize;
// Short entry fields.
const size_t kEntryAttr = 11, kEntryClusterHigh = 20, kEntryClusterLow = 26, kEntrySize = 28;
// Long entry fields: sequence number, checksum of the short name.
const size_t kLongOrder = 0, kLongChecksum = 13;
// The low six bits hold the sequence number; the flag for the last part lies above them, so 0x43
// is number 3 with the flag set.
const uint8_t kLongOrderMask = 0x3F;

// Not derived from std::exception, so a handler for Fail catches the checker's own faults and
// nothing else.
struct Fail {
    std::string why;
};

[[noreturn]] void Throw(const std::string& why) { throw Fail{why}; }

std::string Cluster(uint32_t cluster) { return "cluster " + std::to_string(cluster); }

// Rotates the sum right by one bit and adds the next of the 11 name bytes, keeping 8 bits. For a
// name beginning "AB", 0x41 rotates to 0xA0 and adding 0x42 gives 0xE2.
uint8_t ShortNameChecksum(const uint8_t* name) {
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + name[i]);
    return sum;
}

// Good for one Run over one volume. It keeps a reference and a pointer into the volume's memory,
// so the volume must outlive it and stay unchanged meanwhile.
class Fat32Walk {
public:
    explicit Fat32Walk(const MemoryVolume& volume) : volume_(volume) {}

    void Run() {
        ReadBootSector();
        CompareFats();
        // Can only be sized once the boot sector is read. The table is indexed by cluster number,
        // so it needs two more places than there are clusters: 70000 clusters are numbered 2 to
        // 70001.
        claimed_.assign(size_t{clusterCount_} + kFirstDataCluster, false);
        WalkTree();
        FindLostClusters();
    }

private:
    struct Directory {
        uint32_t cluster;
        uint32_t parent;  // 0 for the root, as ".." names it
    };

    void ReadBootSector() {
        const uint8_t* boot = volume_.Sector(0);
        if (boot[510] != 0x55 || boot[511] != 0xAA)
            Throw("the boot sector has no 55 AA signature");
        if (std::memcmp(boot + offsetof(RawBootSector, fsType), "FAT32   ", 8) != 0)
            Throw("the boot sector does not say FAT32");
        const uint32_t perCluster = boot[offsetof(RawBootSector, sectorsPerCluster)];
        // The last test accepts only powers of two: 8 & 7 is 0, while 6 & 5 is 4.
        if (le16(boot + offsetof(RawBootSector, bytesPerSector)) != kSectorSize || perCluster == 0 ||
            perCluster > kMaxSectorsPerCluster || (perCluster & (perCluster - 1)) != 0)
            Throw("the boot sector's sector or cluster size is not FAT32's");
        if (boot[offsetof(RawBootSector, fatCount)] != 2 || le16(boot + offsetof(RawBootSector, rootEntryCount)) ||
            le16(boot + offsetof(RawBootSector, totalSectors16)) ||
            le16(boot + offsetof(RawBootSector, sectorsPerFat16)))
            Throw("the boot sector's FAT count or FAT12/16 fields are not FAT32's");
        const uint64_t reserved = le16(boot + offsetof(RawBootSector, reservedSectors));
        const uint64_t total = le32(boot + offsetof(RawBootSector, totalSectors32));
        fatSectors_ = le32(boot + offsetof(RawBootSector, sectorsPerFat32));
        // More reserved sectors than the backup's number keeps the backup boot sector in front of
        // the first FAT.
        if (reserved <= kBackupBootSector || le16(boot + offsetof(RawBootSector, fsInfoSector)) != kFsInfoSector ||
            le16(boot + offsetof(RawBootSector, backupBootSector)) != kBackupBootSector)
            Throw("the reserved sectors do not hold FSInfo at 1 and the backup boot sector at 6");
        // Limits what follows to sectors the volume has, since the FAT and cluster addresses are
        // derived from this total.
        if (total > volume_.Sectors())
            Throw("the boot sector claims " + std::to_string(total) + " sectors of a " +
                  std::to_string(volume_.Sectors()) + "-sector volume");
        firstDataSector_ = reserved + 2 * fatSectors_;
        // Must come before the subtraction below, which is unsigned and would wrap if the FATs
        // reached past the end.
        if (fatSectors_ == 0 || firstDataSector_ >= total)
            Throw("the FATs leave no data area");
        perCluster_ = perCluster;
        const uint64_t clusters = (total - firstDataSector_) / perCluster;
        if (clusters < kMinFat32Clusters || clusters > kMaxClusterCount)
            Throw(std::to_string(clusters) + " clusters: not a FAT32 cluster count");
        // Two entries precede the first cluster's. 70000 clusters need 70002 entries, so 547
        // sectors of 128 entries are enough and 546 are not. This keeps lookups for clusters in
        // range inside the FAT.
        if (fatSectors_ * kFatEntriesPerSector < clusters + kFirstDataCluster)
            Throw("the FAT is too short for the clusters");
        clusterCount_ = static_cast<uint32_t>(clusters);
        rootCluster_ = le32(boot + offsetof(RawBootSector, rootCluster));
        if (std::memcmp(boot, volume_.Sector(kBackupBootSector), kSectorSize) != 0)
            Throw("the backup boot sector differs from the boot sector");
        fat_ = volume_.Sector(reserved);
    }

    void CompareFats() const {
        // Compares whole FATs, including the upper bits of the entries and any entries past the
        // last cluster. Afterwards reading the first copy alone is enough.
        if (std::memcmp(fat_, fat_ + fatSectors_ * kSectorSize, fatSectors_ * kSectorSize) != 0)
            Throw("the two FAT copies differ");
        if ((le32(fat_) & kFatEntryMask) != kFatEntry0)
            Throw("FAT entry 0 does not hold the media byte F8");
    }

    // Only the low 28 bits of an entry count, so 0xFFFFFFFF reads as 0x0FFFFFFF, an end mark. The
    // cluster must be in range.
    uint32_t Next(uint32_t cluster) const { return le32(fat_ + size_t{cluster} * 4) & kFatEntryMask; }
    bool InRange(uint32_t cluster) const {
        // The first test keeps the subtraction from wrapping for clusters 0 and 1.
        return cluster >= kFirstDataCluster && cluster - kFirstDataCluster < clusterCount_;
    }

    // Claims every cluster of the chain from first and returns them.
    std::vector<uint32_t> Chain(uint32_t first, const std::string& owner) {
        std::vector<uint32_t> chain;
        uint32_t cluster = first;
        for (;;) {
            // The range has to be checked before the number is used as an index into claimed_.
            if (!InRange(cluster))
                Throw("the chain of " + owner + " reaches " + Cluster(cluster) + ", outside the volume");
            // The table is shared by all chains, so this catches a chain that loops as well as two
            // that meet. It also ends the loop: each pass claims a new cluster or throws.
            if (claimed_[cluster])
                Throw("the chain of " + owner + " reaches " + Cluster(cluster) + ", already in a chain");
            claimed_[cluster] = true;
            chain.push_back(cluster);
            const uint32_t next = Next(cluster);
            if (next >= kFirstEndMark)
                return chain;
            // A next value of 1 passes this test but is then refused by the range check at the top
            // of the loop.
            if (next == kFatFree || next == kBadCluster)
                Throw("the chain of " + owner + " runs into a free or bad cluster after " + Cluster(cluster));
            cluster = next;
        }
    }

    // Expects a cluster number that Chain has already accepted; it makes no check of its own.
    const uint8_t* ClusterBytes(uint32_t cluster) const {
        return volume_.Sector(firstDataSector_ + uint64_t{cluster - kFirstDataCluster} * perCluster_);
    }

    // Folders wait in a queue instead of being entered by recursion, so deep nesting does not use
    // up the stack. A folder named twice is caught when its chain is claimed the second time,
    // which also keeps a cyclic tree from running forever.
    void WalkTree() {
        std::deque<Directory> pending{Directory{rootCluster_, 0}};
        bool root = true;
        while (!pending.empty()) {
            const Directory directory = pending.front();
            pending.pop_front();
            const std::string owner = root ? "the root folder" : "the folder at " + Cluster(directory.cluster);
            const std::vector<uint32_t> chain = Chain(directory.cluster, owner);
            if (uint64_t{chain.size()} * perCluster_ * kSectorSize > kMaxDirectoryBytes)
                Throw(owner + " is longer than 65536 entries");
            ReadEntries(directory, chain, root, owner, &pending);
            root = false;
        }
    }

    void ReadEntries(const Directory& directory, const std::vector<uint32_t>& chain, bool root,
                     const std::string& owner, std::deque<Directory>* pending) {
        const uint32_t perClusterEntries = perCluster_ * kSectorSize / kDirEntrySize;
        uint32_t index = 0;
        // The long name state lives outside both loops because a name may begin in one cluster and
        // go on in the next.
        bool inLong = false;
        int longLeft = 0;  // the sequence number the next long entry must have
        uint8_t longSum = 0;
        for (uint32_t cluster : chain) {
            const uint8_t* bytes = ClusterBytes(cluster);
            for (uint32_t i = 0; i < perClusterEntries; ++i, ++index) {
                const uint8_t* entry = bytes + size_t{i} * kDirEntrySize;
                const std::string where = owner + ", entry " + std::to_string(index);
                // A zero first byte ends the folder, and the rest of its chain is not read.
                if (entry[0] == 0) {
                    if (inLong)
                        Throw(where + ": a long name without its short entry");
                    return;
                }
                if (entry[0] == kDeletedMarker)
                    Throw(where + ": a deleted entry in a freshly written folder");
                if (entry[kEntryAttr] == kAttrLongName) {
                    // Long entries are stored last part first: a name of three has 0x43, 2, 1 and
                    // then its short entry. longLeft starts at 3 and must have come down to 0 when
                    // the short entry is reached.
                    const int order = entry[kLongOrder] & kLongOrderMask;
                    if (entry[kLongOrder] & kLastLongEntryFlag) {
                        if (inLong || order == 0)
                            Throw(where + ": a long name begins inside another or has no entries");
                        inLong = true;
                        longLeft = order;
                        longSum = entry[kLongChecksum];
                    } else if (!inLong || order != longLeft || entry[kLongChecksum] != longSum) {
                        Throw(where + ": a long name out of sequence");
                    }
                    --longLeft;
                    continue;
                }
                if (inLong && longLeft != 0)
                    Throw(where + ": a long name cut short");
                // The checksum ties the long name to the short entry right after it, so a long
                // name left beside another entry shows up here.
                if (inLong && ShortNameChecksum(entry) != longSum)
                    Throw(where + ": a long name whose checksum is not its short entry's");
                inLong = false;
                ReadShortEntry(entry, directory, root, index, where, pending);
            }
        }
    }

    // Takes the cases in order: the dot entries, the volume label, folders, empty files and files
    // with data. Only the last claims clusters here; folders are queued and claimed when their
    // turn comes.
    void ReadShortEntry(const uint8_t* entry, const Directory& directory, bool root, uint32_t index,
                        const std::string& where, std::deque<Directory>* pending) {
        const uint8_t attr = entry[kEntryAttr];
        const uint32_t first =
            static_cast<uint32_t>(le16(entry + kEntryClusterHigh)) << 16 | le16(entry + kEntryClusterLow);
        const uint32_t size = le32(entry + kEntrySize);
        const bool dot = std::memcmp(entry, ".          ", 11) == 0;
        const bool dotDot = std::memcmp(entry, "..         ", 11) == 0;
        if (!root && index < 2) {
            if (!(index == 0 ? dot : dotDot) || !(attr & kAttrDirectory))
                Throw(where + ": a folder that does not begin with . and ..");
            if (first != (index == 0 ? directory.cluster : directory.parent))
                Throw(where + ": . or .. names another folder");
            return;
        }
        if (dot || dotDot)
            Throw(where + ": a stray . or .. entry");
        if (attr & kAttrVolumeId) {
            if (!root || first != 0 || size != 0)
                Throw(where + ": a volume label outside the root or with data");
            return;
        }
        if (attr & kAttrDirectory) {
            if (size != 0 || first == 0)
                Throw(where + ": a folder with a size or without a cluster");
            // Children of the root are given parent 0, not the root's cluster number. With the
            // root at 2, a folder at 5 in it and one at 9 inside that, ".." must name 0 in the
            // first and 5 in the second.
            pending->push_back(Directory{first, root ? 0 : directory.cluster});
            return;
        }
        if (size == 0) {
            if (first != 0)
                Throw(where + ": an empty file with a cluster");
            return;
        }
        const uint64_t clusterBytes = uint64_t{perCluster_} * kSectorSize;
        // Rounds up: with 4096-byte clusters, 4096 bytes need 1 and 4097 need 2. The sum is 64
        // bits wide because a size near 4 GiB would overflow 32.
        const uint64_t wanted = (uint64_t{size} + clusterBytes - 1) / clusterBytes;
        const uint64_t found = Chain(first, where).size();
        if (found != wanted)
            Throw(where + ": a file of " + std::to_string(size) + " bytes with a chain of " + std::to_string(found) +
                  " clusters instead of " + std::to_string(wanted));
    }

    // Meaningful only after the whole tree is walked. Any entry that is not free counts as
    // allocated, so a cluster marked bad is reported too.
    void FindLostClusters() const {
        for (uint32_t cluster = kFirstDataCluster; InRange(cluster); ++cluster)
            if (Next(cluster) != kFatFree && !claimed_[cluster])
                Throw(Cluster(cluster) + " is allocated but in no chain reached from the root");
    }

    const MemoryVolume& volume_;
    const uint8_t* fat_ = nullptr;
    uint64_t fatSectors_ = 0;
    uint64_t firstDataSector_ = 0;
    uint32_t perCluster_ = 0;
    uint32_t clusterCount_ = 0;
    uint32_t rootCluster_ = 0;
    std::vector<bool> claimed_;
};

}  // namespace

std::string CheckFat32Volume(const MemoryVolume& volume) {
    try {
        Fat32Walk(volume).Run();
    } catch (const Fail& fail) {
        return fail.why;
    }
    return std::string();
}
