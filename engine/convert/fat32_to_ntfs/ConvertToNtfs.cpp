#include "engine/convert/fat32_to_ntfs/ConvertToNtfs.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/convert/ProgressInforAssist.h"
#include "engine/convert/fat32_to_ntfs/ClusterUse.h"
#include "engine/convert/fat32_to_ntfs/DescribeVolume.h"
#include "engine/convert/fat32_to_ntfs/LcnRuns.h"
#include "engine/convert/fat32_to_ntfs/NtfsClusterSize.h"
#include "engine/convert/fat32_to_ntfs/NtfsWrites.h"
#include "engine/convert/fat32_to_ntfs/TailMove.h"
#include "engine/convert/fat32_to_ntfs/UndoRoom.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/fat32/FatVolumeReader.h"
#include "engine/ntfs/NtfsVolumeWriter.h"
#include "engine/ntfs/WriteLayout.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/write/SteppedWrites.h"
#include "engine/write/UndoArea.h"
#include "engine/write/UndoCapture.h"
#include "engine/write/UndoFile.h"
#include "engine/write/WriteChecks.h"
#include "process/Log.h"

using ntfs::ClusterRun;
using ntfs::WriteItem;

namespace {

const WriteStepNames kNames = {L"FAT32", L"NTFS"};
// The first 8 KiB: NTFS's boot sector and loader area, which the locator's
// sector ends.
const uint64_t kBootAreaUnits = ntfs::kBootFileBytes / 512;
// Rounds of planning that may each find the undo data a little longer than
// the room set aside for it.
const int kUndoRounds = 3;

class NoProgress : public IProgressInfor {
public:
    void SetProgress(float) override {}
    void SetStatusText(const wchar_t*) override {}
};

[[noreturn]] void Refuse(const std::wstring& sentence) {
    LogErrorA("refused: %ws", sentence.c_str());
    throw SimpleException(sentence, SimpleException::kUserMessage);
}

// A plan that breaks what the writes rely on, found before the first.
[[noreturn]] void ThrowInternal(const wchar_t* what) {
    Refuse(FormatW(L"The conversion stopped because of an internal error: %s. Nothing was written.", what));
}

std::u16string Utf16(const char* ascii) {
    std::u16string text;
    for (; *ascii; ++ascii)
        text.push_back(static_cast<char16_t>(*ascii));
    return text;
}

bool SameNameIgnoringAsciiCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// A conversion that stopped before it finished must be put back first: the
// volume is not whole, and its reading could misread what is half-written.
void RefuseInterruptedConversion(CVolumeDevice& device, const std::wstring& target) {
    if (FindUndoData(device) == UndoState::kInterrupted)
        Refuse(FormatW(L"%s holds the undo data of a conversion that was stopped before it finished. Please put "
                       L"that conversion back first (vuzazeduvu undo). Nothing was written.",
                       target.c_str()));
}

// The undo data of the conversion that made this FAT32 volume is its root's
// file vuzazeduvu-undo.bin: while that is there, converting would lose the
// way back; once it is deleted, the locator is a leftover that this
// conversion writes over (its old contents in its own undo data).
void RefuseEarlierUndoData(CVolumeDevice& device, const FatTree& tree, const std::wstring& target) {
    if (FindUndoData(device) != UndoState::kConverted)
        return;
    const std::u16string name = Utf16(undo::kUndoFileName);
    for (uint32_t child = tree.Item(FatTree::kRoot).firstChild; child != FatItem::kNone;
         child = tree.Item(child).nextSibling)
        if (SameNameIgnoringAsciiCase(tree.Name(child), name))
            Refuse(FormatW(L"%s holds the undo data of the conversion that made it, in its file %s: converting "
                           L"it would lose the way back. Put it back with vuzazeduvu undo, or delete that file "
                           L"first to keep it as it is. Nothing was written.",
                           target.c_str(), L"vuzazeduvu-undo.bin"));
}

// Sizes in MiB to a tenth, the needed one rounded up, the free one down.
std::wstring MiBText(uint64_t bytes, bool up) {
    const uint64_t tenth = 1024 * 1024 / 10;
    const uint64_t tenths = (bytes + (up ? tenth - 1 : 0)) / tenth;
    return FormatW(L"%I64u.%u MiB", tenths / 10, static_cast<unsigned>(tenths % 10));
}

void CountItems(const WriteItem& root, ConversionTotals* totals) {
    std::vector<const WriteItem*> stack{&root};
    while (!stack.empty()) {
        const WriteItem* item = stack.back();
        stack.pop_back();
        for (const WriteItem& child : item->children) {
            if (child.isDirectory)
                ++totals->directories;
            else
                ++totals->files;
            stack.push_back(&child);
        }
    }
}

class Job {
public:
    Job(IProgressInfor* progress, CVolumeDevice& device, const ConversionOptions& options)
        : sink_(progress ? progress : &none_), assist_(sink_), device_(device), options_(options),
          target_(TargetText(options)) {}

    ConversionTotals Run(bool dryRun);

private:
    void Read();
    void Describe();
    void TakeFatClusters();
    NtfsVolumePlan PlanOrRefuse(ntfs::WriteInput& input) const;
    void AddUndoFile();
    void SetUndoFileRuns();
    void PlanAndMeasure();
    void PlanWithUndo(bool dryRun);
    void PlanWithoutUndo();
    void CheckWritesIntoFree() const;

    NoProgress none_;
    IProgressInfor* sink_;
    ProgressInforAssist assist_;
    CVolumeDevice& device_;
    ConversionOptions options_;
    std::wstring target_;

    std::unique_ptr<FatVolume> fat_;
    NtfsClusterChoice choice_{1, true};
    uint32_t clusterBytes_ = 0;
    uint32_t unitsPerCluster_ = 0;
    FatToNtfsDescription description_;
    std::unique_ptr<ClusterUse> fatFree_;  // what the FAT leaves free, below NTFS's last cluster
    std::unique_ptr<ClusterUse> use_;      // that, less the moved data's and the undo data's clusters
    std::vector<MovedData> moved_;
    std::vector<ClusterRun> undoClusters_;
    NtfsVolumePlan plan_;
    std::unique_ptr<NtfsWrites> writes_;
    std::unique_ptr<UndoCapture> capture_;
    undo::Area area_;
    ConversionTotals totals_;
};

void Job::Read() {
    RefuseInterruptedConversion(device_, target_);
    assist_.SetStage(0.02f, L"Reading the FAT32 volume...");
    fat_ = ReadFatVolume(&device_);
    RefuseEarlierUndoData(device_, fat_->tree, target_);
    const std::wstring state = FatStateRefusal(*fat_);
    if (!state.empty())
        Refuse(state);
    const FatBootRecord& boot = fat_->boot;
    const uint64_t firstDataSector = boot.firstDataSector512 / boot.sectorRatio;
    choice_ = ChooseNtfsClusterSize(boot.sectorsPerCluster, firstDataSector);
    clusterBytes_ = choice_.sectorsPerCluster * boot.bytesPerSector;
    unitsPerCluster_ = clusterBytes_ / 512;
    if (!choice_.keepsFatSize)
        totals_.clusterNote = SmallerClusterNote(choice_, boot.sectorsPerCluster, firstDataSector, boot.bytesPerSector);
    LogInfoA("FAT32: %u clusters of %u bytes, %u free; NTFS clusters of %u bytes", boot.clusterCount,
             boot.clusterBytes, fat_->freeClusters, clusterBytes_);
}

void Job::Describe() {
    assist_.SetStage(0.2f, L"Describing the files for NTFS...");
    const int64_t sectors = device_.QuerySectorCount();
    if (sectors < 0)
        Refuse(FormatW(L"The size of %s cannot be read. Nothing was written.", target_.c_str()));
    description_ = DescribeFatVolume(*fat_, clusterBytes_, static_cast<uint64_t>(sectors));
    for (const std::wstring& note : description_.notes)
        LogInfoA("%ws", note.c_str());
    CountItems(description_.input.root, &totals_);
    totals_.clusterBytes = clusterBytes_;
}

// NTFS counts clusters up to its last sector, which its backup boot sector
// takes; the writer's count, to know what lies past it.
void Job::TakeFatClusters() {
    uint64_t clusterCount = 0;
    ntfs::NtfsVolumeClusters(description_.input.geometry, &clusterCount);  // the description refused the rest
    fatFree_.reset(new ClusterUse(clusterCount));
    const uint64_t bootClusters = (ntfs::kBootFileBytes + clusterBytes_ - 1) / clusterBytes_;
    fatFree_->Take({0, bootClusters});
    for (const ClusterRun& run : description_.input.inUse)
        fatFree_->Take(run);
    std::vector<const WriteItem*> stack{&description_.input.root};
    while (!stack.empty()) {
        const WriteItem* item = stack.back();
        stack.pop_back();
        for (const ClusterRun& run : item->runs)
            fatFree_->Take(run);
        for (const WriteItem& child : item->children)
            stack.push_back(&child);
    }
    use_.reset(new ClusterUse(*fatFree_));
    moved_ = MoveTailClusters(&device_, description_.input.root, clusterBytes_, *use_);
    totals_.clustersFree = fatFree_->FreeClusters();
}

// The writer refuses short space in a sentence without sizes: planned again
// without the clusters kept off (the same metadata), or else on a volume
// twice as long (a larger bitmap and log), it says what the metadata needs.
// The input is changed for that and put back, never copied: a copy of a deep
// tree would be freed by recursion.
NtfsVolumePlan Job::PlanOrRefuse(ntfs::WriteInput& input) const {
    try {
        return PlanNtfsVolume(input);
    } catch (const SimpleException& refusal) {
        struct Roomier {
            explicit Roomier(ntfs::WriteInput& input) : input(input), sectors(input.geometry.totalSectors) {
                inUse.swap(input.inUse);
                keepOff.swap(input.keepOff);
            }
            ~Roomier() {
                inUse.swap(input.inUse);
                keepOff.swap(input.keepOff);
                input.geometry.totalSectors = sectors;
            }
            ntfs::WriteInput& input;
            uint64_t sectors;
            std::vector<ClusterRun> inUse, keepOff;
        } roomier(input);
        uint64_t needed = 0;
        try {
            needed = PlanNtfsVolume(input).metadataClusters;
        } catch (const SimpleException&) {
            input.geometry.totalSectors *= 2;
            try {
                needed = PlanNtfsVolume(input).metadataClusters;
            } catch (const SimpleException&) {
                throw refusal;
            }
        }
        const uint64_t free = use_->FreeClusters();
        if (needed <= free)
            throw refusal;
        Refuse(FormatW(L"%s has too little free space for the NTFS metadata: it needs about %s, and %s is free. "
                       L"Free the difference on it first. Nothing was written.",
                       target_.c_str(), MiBText(needed * clusterBytes_, true).c_str(),
                       MiBText(free * clusterBytes_, false).c_str()));
    }
}

// The undo data's clusters and FAT32's own structures become one file of
// the NTFS root, so that NTFS hands none of them out while the way back
// exists; deleting it frees them.
void Job::AddUndoFile() {
    WriteItem& root = description_.input.root;
    const std::u16string name = Utf16(undo::kUndoFileName);
    for (const WriteItem& child : root.children)
        if (SameNameIgnoringAsciiCase(child.name, name))
            Refuse(FormatW(L"The root folder of %s holds an item named %s, the name the undo data takes. Please "
                           L"rename it, or convert with --undo FILE or --no-undo. Nothing was written.",
                           target_.c_str(), L"vuzazeduvu-undo.bin"));
    WriteItem file;
    file.name = name;
    file.times = root.times;
    file.dosAttributes = ntfs::kDosReadOnly | ntfs::kDosHidden | ntfs::kDosSystem;
    root.children.push_back(std::move(file));
    SetUndoFileRuns();
}

// Its size is what its clusters hold.
void Job::SetUndoFileRuns() {
    WriteItem& file = description_.input.root.children.back();
    std::vector<ClusterRun> runs = description_.fatStructures;
    runs.insert(runs.end(), undoClusters_.begin(), undoClusters_.end());
    NormalizeRuns(runs);
    file.runs = std::move(runs);
    file.size = 0;
    for (const ClusterRun& run : file.runs)
        file.size += run.count * clusterBytes_;
}

// Plans with the undo file's clusters as they are, and measures the undo
// data of the writes; one plan at a time in memory.
void Job::PlanAndMeasure() {
    SetUndoFileRuns();
    capture_.reset();
    writes_.reset();
    plan_ = NtfsVolumePlan();
    plan_ = PlanOrRefuse(description_.input);
    writes_.reset(new NtfsWrites(plan_, true));
    for (const MovedData& data : moved_)
        writes_->AddMove(data.sector, data.bytes);
    capture_.reset(new UndoCapture(&device_, *writes_, UndoScope::kNtfsSectors));
    capture_->Measure();
}

void Job::PlanWithUndo(bool dryRun) {
    const FatBootRecord& boot = fat_->boot;
    if (boot.reservedSectors512 < kBootAreaUnits)
        Refuse(FormatW(L"%s has %I64u bytes of reserved sectors before its FAT, fewer than the 8 KiB that the "
                       L"undo data's locator and NTFS's boot area need, so its undo data cannot be kept in it. "
                       L"Keep the undo data on another disk with --undo FILE, or convert without a way back with "
                       L"--no-undo. Nothing was written.",
                       target_.c_str(), boot.reservedSectors512 * 512));
    // A first plan gives the writes, whose undo data is no longer than the
    // bound; the room set aside for it keeps the metadata of the next plan
    // off it, and the measured length must then fit.
    AddUndoFile();
    uint64_t bound = UndoBoundBytes(NtfsWrites(PlanOrRefuse(description_.input), true, true));
    for (int round = 0;; ++round) {
        const uint64_t have = AreaCapacity(undoClusters_, clusterBytes_);
        if (have < bound) {
            const uint64_t more = (bound - have) / clusterBytes_ + 2;
            std::vector<ClusterRun> taken = use_->TakeHighest(more);
            if (taken.empty())
                RefuseNoRoomForUndo(bound, more * clusterBytes_, L"FAT32");
            taken.insert(taken.end(), undoClusters_.begin(), undoClusters_.end());
            NormalizeRuns(taken);
            undoClusters_ = std::move(taken);
        }
        PlanAndMeasure();
        if (capture_->StreamBytes() <= AreaCapacity(undoClusters_, clusterBytes_))
            break;
        if (round + 1 == kUndoRounds)
            ThrowInternal(L"its undo data kept growing past the room set aside for it");
        bound = capture_->StreamBytes();
    }
    // The clusters set aside past what the stream fills stay free NTFS
    // space, unwritten: the metadata keeps off them, so that it lies where
    // it was measured, and the stream's length (made from old contents
    // only) stays what it was.
    const uint64_t streamBytes = capture_->StreamBytes();
    area_ = AreaFor(undoClusters_, clusterBytes_, streamBytes);
    std::vector<ClusterRun> areaClusters;
    for (const undo::SectorSpan& span : area_.runs)
        areaClusters.push_back({span.sector / unitsPerCluster_, span.count / unitsPerCluster_});
    NormalizeRuns(areaClusters);
    description_.input.keepOff = SubtractRuns(undoClusters_, areaClusters);
    undoClusters_ = areaClusters;
    PlanAndMeasure();
    if (capture_->StreamBytes() != streamBytes)
        ThrowInternal(L"its undo data came out another length once the room left over was given back");
    totals_.undoBytes = capture_->StreamBytes();
    totals_.undoClusters = area_.clusters;
    LogInfoA("undo data: %I64u bytes in %u clusters, %u runs", capture_->StreamBytes(), area_.clusters,
             static_cast<unsigned>(area_.runs.size()));
    if (dryRun)
        return;
    undo::Locator locator;
    locator.original = undo::Original::kFat32;
    locator.firstSector = area_.runs[0].sector;
    locator.firstCount = area_.runs[0].count;
    locator.streamBytes = capture_->StreamBytes();
    locator.volume = capture_->Header().volume;
    writes_->SetLocator(undo::BuildLocatorSector(locator));
}

// Without a way back kept in the volume, FAT32's own structures are free
// NTFS space once the boot sector is written; until then the metadata
// keeps off them.
void Job::PlanWithoutUndo() {
    ntfs::WriteInput& input = description_.input;
    input.inUse = SubtractRuns(input.inUse, description_.fatStructures);
    input.keepOff = description_.fatStructures;
    plan_ = PlanOrRefuse(input);
    writes_.reset(new NtfsWrites(plan_, false));
    for (const MovedData& data : moved_)
        writes_->AddMove(data.sector, data.bytes);
}

// Everything before the locator must leave FAT32 as it is: a plan that put
// one write elsewhere is a fault, stopped here before anything is written.
void Job::CheckWritesIntoFree() const {
    for (size_t i = 0; i < writes_->Size(); ++i) {
        if (!writes_->IntoFree(i))
            continue;
        const SectorRun run = writes_->RunOf(i);
        const ClusterRun clusters{run.sector / unitsPerCluster_,
                                  (run.sector + run.count + unitsPerCluster_ - 1) / unitsPerCluster_ -
                                      run.sector / unitsPerCluster_};
        if (run.sector % unitsPerCluster_ != 0 || !fatFree_->IsFree(clusters))
            ThrowInternal(L"one of its writes before the boot sector lies over what FAT32 uses");
        for (const undo::SectorSpan& span : area_.runs)
            if (run.sector < span.sector + span.count && span.sector < run.sector + run.count)
                ThrowInternal(L"one of its writes lies over its undo data");
    }
}

ConversionTotals Job::Run(bool dryRun) {
    try {
        Read();
        Describe();
        TakeFatClusters();
        assist_.SetStage(0.3f, L"Planning the NTFS metadata...");
        if (options_.KeepsUndoInVolume())
            PlanWithUndo(dryRun);
        else
            PlanWithoutUndo();
        CheckWritesIntoFree();
        uint64_t movedClusters = 0;
        for (const MovedData& data : moved_)
            movedClusters += data.bytes.size() / clusterBytes_;
        totals_.clustersNeeded = plan_.metadataClusters + movedClusters;
        RefuseUnsafeWrites(&device_, *writes_, area_.runs, options_, dryRun);
    } catch (const std::bad_alloc&) {
        LogErrorA("out of memory before the first write");
        Refuse(FormatW(L"There was not enough memory to read and plan the conversion of %s. Nothing was written.",
                       target_.c_str()));
    }
    if (dryRun)
        return totals_;
    // The plan's streams are in the writes now.
    plan_.streams.clear();
    plan_.streams.shrink_to_fit();
    OpenWriting(&device_, *writes_, options_);
    assist_.SetStage(0.4f, L"Is converting FAT32 to NTFS...");
    const bool inVolume = options_.KeepsUndoInVolume();
    WriteInSteps(&device_, *writes_, [this](size_t i) { return static_cast<int>(writes_->StepOf(i)); },
                 inVolume ? capture_.get() : nullptr, inVolume ? &area_ : nullptr, &assist_, target_, kNames);
    assist_.SetStage(1.0f, L"Converting FAT32 to NTFS is successful.");
    return totals_;
}

}  // namespace

ConversionTotals ConvertFat32ToNtfs(IProgressInfor* progress, VolumeHandle handle, const ConversionOptions& options) {
    CVolumeDevice ownDevice(handle, 0);
    CVolumeDevice& device = options.device ? *options.device : ownDevice;
    return Job(progress, device, options).Run(false);
}

ConversionTotals PlanFat32ToNtfs(IProgressInfor* progress, VolumeHandle handle, const ConversionOptions& options) {
    CVolumeDevice ownDevice(handle, 0);
    CVolumeDevice& device = options.device ? *options.device : ownDevice;
    return Job(progress, device, options).Run(true);
}

ConversionTotals ConvertFat32ToNtfs(IProgressInfor* progress, CVolumeDevice& device, const ConversionOptions& options) {
    return Job(progress, device, OverCallersDevice(options)).Run(false);
}

ConversionTotals PlanFat32ToNtfs(IProgressInfor* progress, CVolumeDevice& device, const ConversionOptions& options) {
    return Job(progress, device, OverCallersDevice(options)).Run(true);
}
