#include "engine/fat32/FatVolumeReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/fat32/DirectoryParse.h"
#include "engine/fat32/DosName.h"
#include "engine/fat32/FolderNames.h"
#include "engine/fat32/Layout.h"
#include "engine/fat32/OemCodePage.h"
#include "engine/volume/VolumeDevice.h"

using namespace fat32;

namespace {

// A FAT folder holds at most 65536 entries (2 MiB): drivers number them in
// 16 bits.
const uint64_t kMaxFolderBytes = 65536 * kDirEntrySize;

[[noreturn]] void Refuse(const std::wstring& sentence) {
    throw SimpleException(sentence, SimpleException::kUserMessage);
}

std::wstring Number(uint64_t value) { return std::to_wstring(value); }

std::u16string TrimmedText(const uint8_t* bytes, size_t length) {
    while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == 0))
        --length;
    std::u16string text;
    if (!OemTextToUtf16(bytes, length, &text))
        text.assign(length, u'?');
    return text;
}

class TreeReader {
public:
    TreeReader(CVolumeDevice* device, FatVolume* volume, const FatEntries& fat)
        : device_(device), volume_(volume), boot_(volume->boot), fat_(fat), tree_(volume->tree),
          taken_(uint64_t{volume->boot.clusterCount} + 2),
          maxFolderClusters_(std::max<uint64_t>(1, kMaxFolderBytes / volume->boot.clusterBytes)) {}

    void Read() {
        FatItem& root = tree_.MutableItem(FatTree::kRoot);
        root.firstCluster = boot_.rootCluster;
        TakeChain(FatTree::kRoot);
        // Folders are read in the order they were found: every folder's
        // children are added behind it, so this visits each folder once.
        for (uint32_t index = 0; index < tree_.ItemCount(); ++index)
            if (tree_.Item(index).IsDirectory())
                ReadFolder(index);
        tree_.Compact();
    }

    const ClusterBitmap& taken() const { return taken_; }

private:
    std::wstring Describe(uint32_t index) const {
        if (index == FatTree::kRoot)
            return L"the root folder";
        return std::wstring(tree_.Item(index).IsDirectory() ? L"the folder '" : L"the file '") + tree_.Path(index) +
               L"'";
    }
    static std::wstring Capitalised(std::wstring text) {
        text[0] = L'T';
        return text;
    }

    // The item that holds a cluster already taken, other than the one
    // being walked (whose runs are not in the tree yet).
    uint32_t OwnerOf(uint32_t cluster, uint32_t except) const {
        for (uint32_t index = 0; index < tree_.ItemCount(); ++index) {
            if (index == except)
                continue;
            const FatRun* runs = tree_.Runs(index);
            for (uint32_t r = 0; r < tree_.Item(index).runCount; ++r)
                if (cluster >= runs[r].firstCluster && cluster - runs[r].firstCluster < runs[r].clusterCount)
                    return index;
        }
        return FatItem::kNone;
    }

    bool IsAncestor(uint32_t candidate, uint32_t index) const {
        for (uint32_t at = tree_.Item(index).parent; at != FatItem::kNone; at = tree_.Item(at).parent)
            if (at == candidate)
                return true;
        return false;
    }

    static bool InRuns(const std::vector<FatRun>& runs, uint32_t cluster) {
        for (const FatRun& run : runs)
            if (cluster >= run.firstCluster && cluster - run.firstCluster < run.clusterCount)
                return true;
        return false;
    }

    // Walks the item's chain into its runs, refusing every damage.
    void TakeChain(uint32_t index) {
        const FatItem& item = tree_.Item(index);
        const bool folder = item.IsDirectory();
        const uint64_t needed = (uint64_t{item.size} + boot_.clusterBytes - 1) / boot_.clusterBytes;
        std::vector<FatRun> runs;
        if (item.firstCluster == 0) {
            if (folder)
                Refuse(Capitalised(Describe(index)) + L" has no cluster.");
            if (needed != 0)
                Refuse(Capitalised(Describe(index)) + L" is " + Number(item.size) +
                       L" bytes but has no cluster (its chain is shorter than its size).");
            tree_.SetRuns(index, runs);
            return;
        }
        if (!folder && needed == 0)
            Refuse(Capitalised(Describe(index)) + L" is empty but names cluster " + Number(item.firstCluster) +
                   L" (its chain is longer than its size).");
        // One cluster more than a file needs is read to tell a chain that
        // goes on past the file's end.
        const ChainWalk walk =
            WalkChain(fat_, item.firstCluster, folder ? maxFolderClusters_ : needed, &taken_, &runs);
        const std::wstring what = Capitalised(Describe(index));
        switch (walk.end) {
            case ChainEnd::kEnd:
                if (!folder && walk.clusters < needed)
                    Refuse(what + L" is " + Number(item.size) + L" bytes, but its chain ends after " +
                           Number(walk.clusters) + L" clusters of " + Number(boot_.clusterBytes) +
                           L" bytes (shorter than its size).");
                break;
            case ChainEnd::kTooLong:
                if (folder)
                    Refuse(what + L" is larger than the 65536 entries a FAT folder can hold.");
                Refuse(what + L" is " + Number(item.size) + L" bytes, but its chain goes on past the " +
                       Number(needed) + L" clusters that hold them (longer than its size).");
            case ChainEnd::kOutOfRange:
                Refuse(L"The chain of " + Describe(index) + L" names cluster " + Number(walk.faultCluster) +
                       L", outside the volume's clusters 2 to " + Number(uint64_t{boot_.clusterCount} + 1) + L".");
            case ChainEnd::kFree:
                Refuse(L"The chain of " + Describe(index) + L" holds cluster " + Number(walk.faultCluster) +
                       L", which the FAT marks free.");
            case ChainEnd::kBad:
                Refuse(L"The chain of " + Describe(index) + L" holds cluster " + Number(walk.faultCluster) +
                       L", which the FAT marks bad.");
            case ChainEnd::kTaken: {
                if (InRuns(runs, walk.faultCluster))
                    Refuse(L"The chain of " + Describe(index) + L" runs in a loop (back to cluster " +
                           Number(walk.faultCluster) + L").");
                const uint32_t owner = OwnerOf(walk.faultCluster, index);
                if (owner != FatItem::kNone && folder && IsAncestor(owner, index))
                    Refuse(what + L" leads back to " + Describe(owner) + L" that holds it (a directory cycle).");
                Refuse(what + L" and " + (owner == FatItem::kNone ? std::wstring(L"another item") : Describe(owner)) +
                       L" both use cluster " + Number(walk.faultCluster) + L" (cross-linked chains).");
            }
        }
        tree_.SetRuns(index, runs);
    }

    void ReadFolder(uint32_t index) {
        const FatItem item = tree_.Item(index);
        const bool isRoot = index == FatTree::kRoot;
        const std::wstring what = Capitalised(Describe(index));
        // At most 2 MiB: the chain walk stopped at that size.
        buffer_.clear();
        const FatRun* runs = tree_.Runs(index);
        for (uint32_t r = 0; r < item.runCount; ++r) {
            const size_t at = buffer_.size();
            const uint64_t sectors = uint64_t{runs[r].clusterCount} * (boot_.clusterBytes / 512);
            buffer_.resize(at + sectors * 512);
            const uint64_t first = boot_.ClusterSector512(runs[r].firstCluster);
            if (!device_->ReadSectors(buffer_.data() + at, first, sectors))
                Refuse(what + L" cannot be read (sectors " + Number(first) + L" to " + Number(first + sectors - 1) +
                       L").");
        }
        ParsedDirectory parsed;
        std::wstring fault;
        if (!ParseDirectory(buffer_.data(), buffer_.size(), isRoot, &parsed, &fault))
            Refuse(what + L" is damaged: " + fault + L".");
        if (!isRoot) {
            const uint32_t parentCluster = tree_.Item(item.parent).firstCluster;
            const bool parentIsRoot = item.parent == FatTree::kRoot;
            if (parsed.dotCluster != item.firstCluster)
                Refuse(what + L" is damaged: its \".\" entry names cluster " + Number(parsed.dotCluster) +
                       L", not its own.");
            // Drivers write 0 for the root in "..", some the root's cluster.
            if (parsed.dotDotCluster != (parentIsRoot ? 0 : parentCluster) &&
                !(parentIsRoot && parsed.dotDotCluster == parentCluster))
                Refuse(what + L" is damaged: its \"..\" entry names cluster " + Number(parsed.dotDotCluster) +
                       L", not its parent folder's.");
        } else if (parsed.hasLabel) {
            volume_->label = TrimmedText(parsed.label, sizeof parsed.label);
        }
        for (const ParsedEntry& entry : parsed.entries)
            AddItem(index, entry, what);
        uint32_t first, second;
        if (FindNameCollision(tree_, index, &first, &second))
            Refuse(what + L" holds two items whose names FAT drivers do not tell apart: '" + tree_.WideName(first) +
                   L"' and '" + tree_.WideName(second) + L"'.");
    }

    void AddItem(uint32_t folder, const ParsedEntry& entry, const std::wstring& folderText) {
        const RawShortEntry* raw = reinterpret_cast<const RawShortEntry*>(entry.shortEntry);
        FatItem item;
        std::memcpy(item.shortName, raw->name, sizeof item.shortName);
        item.attributes = raw->attributes;
        item.caseFlags = raw->caseFlags;
        item.times.createTenths = raw->createTenths;
        item.times.createTime = le16(raw->createTime);
        item.times.createDate = le16(raw->createDate);
        item.times.accessDate = le16(raw->accessDate);
        item.times.writeTime = le16(raw->writeTime);
        item.times.writeDate = le16(raw->writeDate);
        item.firstCluster = EntryFirstCluster(entry.shortEntry);
        item.size = item.IsDirectory() ? 0 : le32(raw->size);
        std::u16string name = entry.longName;
        item.hasLongName = !name.empty();
        // The short name must be text even beside a long name: it is the
        // item's DOS name, and drivers look it up.
        std::u16string shortUnits;
        const std::string shown = ShortNameText(raw->name, raw->caseFlags);
        if (!ShortNameUnits(raw->name, &shortUnits) ||
            (!item.hasLongName &&
             !OemTextToUtf16(reinterpret_cast<const uint8_t*>(shown.data()), shown.size(), &name)))
            Refuse(folderText + L" is damaged: the short name of entry " + Number(entry.entryIndex) +
                   L" is no text in the OEM code page.");
        if (!tree_.HasRoomFor(name.size()))
            Refuse(L"The volume holds more items or names than can be read into memory here.");
        const uint32_t index = tree_.AddChild(folder, item, name.data(), name.size());
        TakeChain(index);
    }

    CVolumeDevice* device_;
    FatVolume* volume_;
    const FatBootRecord& boot_;
    const FatEntries& fat_;
    FatTree& tree_;
    ClusterBitmap taken_;
    const uint64_t maxFolderClusters_;
    std::vector<uint8_t> buffer_;
};

void ReadFsInfo(CVolumeDevice* device, FatVolume* volume) {
    if (volume->boot.fsInfoSector512 == 0)
        return;
    uint8_t sector[512];
    if (!device->ReadSectors(sector, volume->boot.fsInfoSector512, 1))
        Refuse(L"The FSInfo sector cannot be read.");
    const RawFsInfo* info = reinterpret_cast<const RawFsInfo*>(sector);
    volume->fsInfoValid = le32(info->leadSignature) == kFsInfoLeadSignature &&
                          le32(info->structSignature) == kFsInfoStructSignature &&
                          le32(info->trailSignature) == kFsInfoTrailSignature;
    if (volume->fsInfoValid) {
        volume->fsInfoFreeClusters = le32(info->freeCount);
        volume->fsInfoNextFree = le32(info->nextFree);
    }
}

void CountClusters(const FatEntries& fat, FatVolume* volume) {
    volume->inUse = ClusterBitmap(uint64_t{fat.clusterCount()} + 2);
    volume->inUse.Set(0);
    volume->inUse.Set(1);
    for (uint64_t cluster = 2; cluster <= uint64_t{fat.clusterCount()} + 1; ++cluster) {
        const uint32_t entry = fat.Get(static_cast<uint32_t>(cluster));
        if (entry == kFatFree) {
            ++volume->freeClusters;
            continue;
        }
        volume->inUse.Set(cluster);
        if (entry == kFatBadCluster) {
            ++volume->badClusters;
            std::vector<FatRun>& runs = volume->badRuns;
            if (!runs.empty() && runs.back().firstCluster + runs.back().clusterCount == cluster)
                ++runs.back().clusterCount;
            else
                runs.push_back({static_cast<uint32_t>(cluster), 1});
        }
    }
}

}  // namespace

std::unique_ptr<FatVolume> ReadFatVolume(CVolumeDevice* device) {
    std::unique_ptr<FatVolume> volume(new FatVolume);
    const int64_t deviceSectors = device->QuerySectorCount();
    uint8_t sector[512];
    if (deviceSectors < 1 || !device->ReadSectors(sector, 0, 1))
        Refuse(L"The boot sector cannot be read.");
    std::wstring why;
    if (!ParseFatBootRecord(sector, static_cast<uint64_t>(deviceSectors), &volume->boot, &why))
        Refuse(why);
    const FatBootRecord& boot = volume->boot;
    if (boot.backupBootSector512 != 0) {
        uint8_t backup[512];
        volume->backupBootDiffers = !device->ReadSectors(backup, boot.backupBootSector512, 1) ||
                                    std::memcmp(backup, sector, sizeof backup) != 0;
    }
    ReadFsInfo(device, volume.get());
    FatEntries fat;
    if (!fat.Load(device, boot, &volume->fatCopies, &why))
        Refuse(why);
    volume->dirtyFat = (fat.rawEntry1() & 0x08000000) == 0;
    volume->hardErrorFat = (fat.rawEntry1() & 0x04000000) == 0;
    volume->dirtyBootFlag = (boot.ntFlags & 0x01) != 0;
    volume->serial = boot.serial;
    if (boot.hasSerialAndLabel)
        volume->label = TrimmedText(boot.label, sizeof boot.label);
    CountClusters(fat, volume.get());

    TreeReader reader(device, volume.get(), fat);
    reader.Read();
    // Clusters the FAT holds that no chain reached: lost to every file.
    const uint64_t last = uint64_t{boot.clusterCount} + 1;
    const uint64_t chained = reader.taken().CountSet(2, last);
    volume->lostClusters = static_cast<uint32_t>(volume->inUse.CountSet(2, last) - volume->badClusters - chained);
    if (volume->label == u"NO NAME")
        volume->label.clear();
    return volume;
}

std::wstring FatStateRefusal(const FatVolume& volume) {
    if (volume.dirtyFat || volume.dirtyBootFlag)
        return L"The FAT32 volume is marked dirty: it was not cleanly unmounted. Run a disk check (chkdsk or "
               L"fsck.fat) first.";
    if (volume.hardErrorFat)
        return L"The FAT32 volume is marked as having had a disk error. Run a disk check (chkdsk or fsck.fat) first.";
    if (volume.fatCopies.differ)
        return L"The two copies of the FAT differ (" + std::to_wstring(volume.fatCopies.differingEntries) +
               L" entries, the first for cluster " + std::to_wstring(volume.fatCopies.firstDifference) +
               L"). Run a disk check (chkdsk or fsck.fat) first.";
    return std::wstring();
}
