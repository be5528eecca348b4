#include "engine/convert/fat32_to_ntfs/DescribeVolume.h"

#include <algorithm>
#include <utility>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "common/WinFormat.h"
#include "engine/convert/fat32_to_ntfs/ClusterGrid.h"
#include "engine/convert/fat32_to_ntfs/FatTimes.h"
#include "engine/convert/fat32_to_ntfs/LcnRuns.h"
#include "engine/convert/fat32_to_ntfs/NtfsNames.h"
#include "engine/ntfs/FileNameValue.h"
#include "engine/ntfs/Layout.h"
#include "engine/ntfs/UpCase.h"

using ntfs::ClusterRun;
using ntfs::WriteItem;

namespace {

const uint8_t kCopiedAttributes = ntfs::kDosReadOnly | ntfs::kDosHidden | ntfs::kDosSystem | ntfs::kDosArchive;

[[noreturn]] void Refuse(const std::wstring& sentence) {
    throw SimpleException(sentence, SimpleException::kUserMessage);
}

// How often one decision was taken, and the first item it was taken for.
struct Tally {
    uint64_t count = 0;
    uint32_t first = FatItem::kNone;
    void Add(uint32_t item) {
        if (count++ == 0)
            first = item;
    }
};

class TreeDescriber {
public:
    TreeDescriber(const FatVolume& volume, const FatClusterGrid& grid)
        : tree_(volume.tree), grid_(grid), upcase_(BuildUpCaseTable()) {}

    // Folders one at a time from an explicit stack: a FAT32 tree may be far
    // deeper than a call stack. Each folder's children are reserved at once,
    // so the pointers kept on the stack stay valid.
    void Describe(WriteItem* root) {
        root->isDirectory = true;
        std::vector<std::pair<uint32_t, WriteItem*>> folders{{FatTree::kRoot, root}};
        size_t described = 1;
        while (!folders.empty()) {
            const uint32_t folder = folders.back().first;
            WriteItem* target = folders.back().second;
            folders.pop_back();
            size_t count = 0;
            for (uint32_t child = tree_.Item(folder).firstChild; child != FatItem::kNone;
                 child = tree_.Item(child).nextSibling)
                if (++count + described > tree_.ItemCount())
                    Refuse(L"The FAT32 tree is inconsistent: an item is reached twice.");
            described += count;
            target->children.reserve(count);
            for (uint32_t child = tree_.Item(folder).firstChild; child != FatItem::kNone;
                 child = tree_.Item(child).nextSibling) {
                target->children.emplace_back();
                DescribeItem(child, &target->children.back());
                if (tree_.Item(child).IsDirectory())
                    folders.emplace_back(child, &target->children.back());
            }
            CheckNamesApart(folder, *target);
        }
        if (newestModification_ != 0)
            root->times = {newestModification_, newestModification_, newestModification_, newestModification_};
        else
            NtfsTimesOf(FatEntryTimes{}, &root->times);
    }

    std::vector<ClusterRun>& dataRuns() { return dataRuns_; }
    void AddNotes(std::vector<std::wstring>& notes) const {
        Note(notes, dosNameDropped_,
             L"%I64u short names cannot be NTFS DOS names (not upper case by NTFS's case table, or holding a blank "
             L"or a character DOS names exclude): those items keep their long names only, the first '%s'.");
        Note(notes, creationFellBack_,
             L"%I64u items have no valid creation time, the first '%s': they get their modification time.");
        Note(notes, accessFellBack_,
             L"%I64u items have no valid access date, the first '%s': they get their modification time.");
        Note(notes, modificationFellBack_,
             L"%I64u items have no valid modification time, the first '%s': they get 1980-01-01 00:00 local time.");
        if (chainSlackClusters_ > 0)
            notes.push_back(FormatW(L"%I64u clusters past the end of their files' data stay in use in NTFS, the "
                                    L"first after '%s'.",
                                    chainSlackClusters_, tree_.Path(chainSlackFirst_).c_str()));
    }

private:
    void DescribeItem(uint32_t index, WriteItem* out) {
        const FatItem& item = tree_.Item(index);
        if (!SetNtfsNames(tree_.Name(index), item.shortName, upcase_, out))
            dosNameDropped_.Add(index);
        if (!IsNtfsWin32Name(out->name))
            Refuse(FormatW(L"'%s' has a name NTFS cannot hold.", tree_.Path(index).c_str()));
        out->isDirectory = item.IsDirectory();
        out->dosAttributes = item.attributes & kCopiedAttributes;
        const uint32_t fellBack = NtfsTimesOf(item.times, &out->times);
        if (fellBack & kCreationFellBack)
            creationFellBack_.Add(index);
        if (fellBack & kAccessFellBack)
            accessFellBack_.Add(index);
        if (fellBack & kModificationFellBack)
            modificationFellBack_.Add(index);
        else
            newestModification_ = std::max(newestModification_, out->times.modification);
        if (!out->isDirectory)
            DescribeData(index, out);
    }

    // The runs cover exactly the NTFS clusters the size needs; the rest of
    // the chain (a last FAT32 cluster only partly needed when NTFS clusters
    // are smaller, clusters past the file's end) stays in use.
    void DescribeData(uint32_t index, WriteItem* out) {
        const FatItem& item = tree_.Item(index);
        out->size = item.size;
        uint64_t needed = (out->size + grid_.ntfsClusterBytes() - 1) / grid_.ntfsClusterBytes();
        const FatRun* runs = tree_.Runs(index);
        for (uint32_t r = 0; r < item.runCount; ++r) {
            ClusterRun run = grid_.RunOf(runs[r]);
            const uint64_t taken = std::min(run.count, needed);
            needed -= taken;
            const uint64_t slack = (run.count - taken) / grid_.lcnsPerFatCluster();
            if (slack > 0 && chainSlackClusters_ == 0)
                chainSlackFirst_ = index;
            chainSlackClusters_ += slack;
            run.count = taken;
            AppendRun(out->runs, run);
        }
        if (needed != 0)
            Refuse(FormatW(L"The chain of '%s' is shorter than its size.", tree_.Path(index).c_str()));
        dataRuns_.insert(dataRuns_.end(), out->runs.begin(), out->runs.end());
    }

    // NTFS refuses a folder holding two names equal by its case table. The
    // FAT32 reader compares names by the system's case rules, which may
    // fold a character otherwise, so the folder is checked again here and
    // named in the refusal.
    void CheckNamesApart(uint32_t folder, const WriteItem& target) const {
        std::vector<const std::u16string*> names;
        for (const WriteItem& child : target.children) {
            names.push_back(&child.name);
            if (!child.dosName.empty())
                names.push_back(&child.dosName);
        }
        const std::vector<uint16_t>& upcase = upcase_;
        std::sort(names.begin(), names.end(), [&upcase](const std::u16string* a, const std::u16string* b) {
            return CompareFileNames(*a, *b, upcase) < 0;
        });
        for (size_t i = 1; i < names.size(); ++i)
            if (SameFileName(*names[i - 1], *names[i], upcase_))
                Refuse(FormatW(L"%s holds the names '%s' and '%s', which NTFS does not tell apart (it compares "
                               L"names without regard to letter case). Please rename one of them and try again.",
                               folder == FatTree::kRoot ? L"The root folder"
                                                        : (L"The folder '" + tree_.Path(folder) + L"'").c_str(),
                               Utf16ToWide(*names[i - 1]).c_str(), Utf16ToWide(*names[i]).c_str()));
    }

    void Note(std::vector<std::wstring>& notes, const Tally& tally, const wchar_t* format) const {
        if (tally.count > 0)
            notes.push_back(FormatW(format, tally.count, tree_.Path(tally.first).c_str()));
    }

    const FatTree& tree_;
    const FatClusterGrid& grid_;
    const std::vector<uint16_t> upcase_;
    std::vector<ClusterRun> dataRuns_;  // every file's runs, for the in-use list
    uint64_t newestModification_ = 0;
    Tally dosNameDropped_, creationFellBack_, accessFellBack_, modificationFellBack_;
    uint64_t chainSlackClusters_ = 0;
    uint32_t chainSlackFirst_ = FatItem::kNone;
};

ntfs::WriteGeometry DescribeGeometry(const FatVolume& volume, uint32_t ntfsClusterBytes, uint64_t volumeSectors512) {
    const FatBootRecord& boot = volume.boot;
    if (boot.bytesPerSector != 512 && boot.bytesPerSector != 4096)
        Refuse(FormatW(L"The FAT32 volume has sectors of %u bytes; NTFS is written here on 512- or 4096-byte "
                       L"sectors only.",
                       boot.bytesPerSector));
    if (volumeSectors512 < boot.totalSectors512)
        Refuse(FormatW(L"The device holds %I64u sectors, fewer than the %I64u of the FAT32 volume on it.",
                       volumeSectors512, boot.totalSectors512));
    ntfs::WriteGeometry geometry;
    geometry.bytesPerSector = boot.bytesPerSector;
    geometry.bytesPerCluster = ntfsClusterBytes;
    geometry.totalSectors = volumeSectors512 / boot.sectorRatio;
    // Windows shows the low 32 bits of an NTFS serial, so they keep FAT32's;
    // the high ones are mixed from the volume's layout (FNV-1a), the same
    // on every run for the same volume.
    uint64_t mix = 0xCBF29CE484222325ULL;
    for (uint64_t value : {uint64_t{volume.serial}, boot.totalSectors512, boot.firstDataSector512,
                           uint64_t{boot.clusterCount}, uint64_t{boot.rootCluster}})
        for (int byte = 0; byte < 8; ++byte)
            mix = (mix ^ ((value >> (8 * byte)) & 0xFF)) * 0x100000001B3ULL;
    geometry.serial = (mix & 0xFFFFFFFF00000000ULL) | volume.serial;
    geometry.label = volume.label;
    geometry.hiddenSectors = boot.hiddenSectors;
    geometry.sectorsPerTrack = boot.sectorsPerTrack;
    geometry.heads = boot.heads;
    return geometry;
}

// The NTFS clusters the writer numbers: all but the last sector, which
// keeps the backup boot sector, in whole clusters.
uint64_t NtfsClusterCount(const ntfs::WriteGeometry& geometry) {
    uint64_t clusters = 0;
    if (!ntfs::NtfsVolumeClusters(geometry, &clusters))
        Refuse(L"The volume is too small or too large for NTFS.");
    return clusters;
}

void DescribeSpace(const FatVolume& volume, const FatClusterGrid& grid, uint64_t ntfsClusters,
                   std::vector<ClusterRun>& dataRuns, FatToNtfsDescription* out) {
    const FatTree& tree = volume.tree;
    std::vector<ClusterRun>& structures = out->fatStructures;
    AppendRun(structures, {grid.bootLcns(), grid.dataAreaLcn() - grid.bootLcns()});
    for (uint32_t index = 0; index < tree.ItemCount(); ++index)
        if (tree.Item(index).IsDirectory())
            for (uint32_t r = 0; r < tree.Item(index).runCount; ++r)
                structures.push_back(grid.RunOf(tree.Runs(index)[r]));
    NormalizeRuns(structures);
    ClipRuns(structures, ntfsClusters);

    for (const FatRun& run : volume.badRuns)
        AppendRun(out->badClusters, grid.RunOf(run));
    ClipRuns(out->badClusters, ntfsClusters);

    // The reserved area and the FATs, then what the FAT marks used (folders,
    // chains, lost and bad clusters) less the files' data, in one ascending
    // pass: a FAT of millions of scattered used clusters makes as many runs.
    NormalizeRuns(dataRuns);
    std::vector<ClusterRun>& inUse = out->input.inUse;
    AppendRun(inUse, {grid.bootLcns(), grid.dataAreaLcn() - grid.bootLcns()});
    RunSubtraction lessData(dataRuns);
    const uint64_t lastCluster = uint64_t{volume.boot.clusterCount} + 1;
    for (uint64_t cluster = 2; cluster <= lastCluster;) {
        if (!volume.inUse.Test(cluster)) {
            ++cluster;
            continue;
        }
        const uint64_t first = cluster;
        while (cluster <= lastCluster && volume.inUse.Test(cluster))
            ++cluster;
        lessData.AppendRest(grid.RunOf({static_cast<uint32_t>(first), static_cast<uint32_t>(cluster - first)}),
                            inUse);
    }
    ClipRuns(inUse, ntfsClusters);

    if (volume.badClusters > 0)
        out->notes.push_back(FormatW(L"%u clusters the FAT marks bad stay in use in NTFS; its $BadClus does not "
                                     L"list them.",
                                     volume.badClusters));
    if (volume.lostClusters > 0)
        out->notes.push_back(FormatW(L"%u clusters the FAT marks used but no file holds (lost clusters) stay in use "
                                     L"in NTFS.",
                                     volume.lostClusters));
}

}  // namespace

void ReleaseWriteTree(WriteItem& root) {
    std::vector<std::vector<WriteItem>> levels;
    levels.push_back(std::move(root.children));
    root.children.clear();
    while (!levels.empty()) {
        std::vector<WriteItem> level = std::move(levels.back());
        levels.pop_back();
        for (WriteItem& item : level)
            if (!item.children.empty())
                levels.push_back(std::move(item.children));
    }
}

FatToNtfsDescription::~FatToNtfsDescription() { ReleaseWriteTree(input.root); }

FatToNtfsDescription& FatToNtfsDescription::operator=(FatToNtfsDescription&& other) {
    ReleaseWriteTree(input.root);
    input = std::move(other.input);
    fatStructures = std::move(other.fatStructures);
    badClusters = std::move(other.badClusters);
    notes = std::move(other.notes);
    return *this;
}

FatToNtfsDescription DescribeFatVolume(const FatVolume& volume, uint32_t ntfsClusterBytes, uint64_t volumeSectors512) {
    FatToNtfsDescription description;
    const FatClusterGrid grid(volume.boot, ntfsClusterBytes);
    description.input.geometry = DescribeGeometry(volume, ntfsClusterBytes, volumeSectors512);
    const uint64_t ntfsClusters = NtfsClusterCount(description.input.geometry);
    TreeDescriber describer(volume, grid);
    describer.Describe(&description.input.root);
    describer.AddNotes(description.notes);
    DescribeSpace(volume, grid, ntfsClusters, describer.dataRuns(), &description);
    return description;
}
