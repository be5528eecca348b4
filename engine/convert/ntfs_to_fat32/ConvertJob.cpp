#include "engine/convert/ntfs_to_fat32/ConvertJob.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "common/Crc32.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/WinFormat.h"
#include "engine/convert/ProgressInforAssist.h"
#include "engine/convert/ntfs_to_fat32/BuildFat32.h"
#include "engine/convert/ntfs_to_fat32/ClusterPlan.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/fat32/BootSector.h"
#include "engine/fat32/ClusterSize.h"
#include "engine/fat32/ShortName.h"
#include "engine/ntfs/AttrVolName.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/Layout.h"
#include "engine/ntfs/MemberChecks.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/NtfsClusterBitmap.h"
#include "engine/ntfs/VolumeState.h"
#include "engine/ntfs/VolumeTree.h"
#include "engine/volume/DurableFile.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/volume/WriteTarget.h"
#include "engine/write/UndoArea.h"
#include "engine/write/UndoFile.h"
#include "engine/write/UndoRestore.h"
#include "engine/write/WriteChecks.h"
#include "process/Log.h"

using namespace fat32;

namespace {

const uint64_t kVolumeRecord = 3;
const size_t kLabelBuffer = 260;

class NoProgress : public IProgressInfor {
public:
    void SetProgress(float) override {}
    void SetStatusText(const wchar_t*) override {}
};

// The volume's length and geometry, asked for once the scan is done.
typedef std::function<VolumeShape()> VolumeShapeQuery;

// Everything a conversion reads before it plans: the NTFS volume, its whole
// directory tree, the FAT32 boot sector for it and the label, over a device
// that outlives it. Members are torn down in reverse order: label record,
// tree, NTFS volume.
class ScannedVolume {
public:
    ScannedVolume(CVolumeDevice& device, const VolumeShapeQuery& shape, ProgressInforAssist& assist,
                  const ConversionOptions& options);

    FILE_ITEM* Root() const { return tree->Root(); }
    const char* Label() const { return hasLabel ? label : nullptr; }

    CVolumeDevice& device;
    CNTFSVolume volume;
    std::unique_ptr<FileTree> tree;
    std::unique_ptr<CFileRecord> volumeRecord;
    SectorImage bootSector;
    uint32_t clustersPerNtfsCluster;  // more than 1 on volumes too small for NTFS's cluster size
    uint32_t clusterBytes;            // of a FAT32 cluster
    char label[kLabelBuffer];
    bool hasLabel;
    NtfsClusterBitmap ntfsClusters;

private:
    void Scan(ProgressInforAssist& assist, const ConversionOptions& options);
    void LayOut(const VolumeShape& shape);
    void ReadLabel();
    void ReadNtfsClusters(int64_t sectors);
};

ScannedVolume::ScannedVolume(CVolumeDevice& device, const VolumeShapeQuery& shape, ProgressInforAssist& assist,
                             const ConversionOptions& options)
    : device(device), volume(&device), clustersPerNtfsCluster(1), clusterBytes(0), hasLabel(false) {
    std::memset(label, 0, sizeof label);
    Scan(assist, options);
    const VolumeShape volumeShape = shape();
    LayOut(volumeShape);
    ReadLabel();
    ReadNtfsClusters(volumeShape.sectors);
}

// Volumes whose sectors FAT32 cannot be laid out in, or whose clusters are
// larger than NTFS's largest, are refused here with their own sentence: the
// scan would misread them and say less.
void RefuseUnusableNtfsLayout(CVolumeDevice& device) {
    uint8_t sector[kSectorSize];
    if (!device.ReadSectors(sector, 0, 1) || std::memcmp(sector + ntfs::kBootOemId, ntfs::kNtfsOemId, 8) != 0)
        return;
    const uint32_t bytesPerSector = le16(sector + ntfs::kBootBytesPerSector);
    if (!UsableSectorSize(bytesPerSector))
        throw SimpleException(SectorSizeError(bytesPerSector), SimpleException::kUserMessage);
    const uint64_t clusterBytes =
        uint64_t{bytesPerSector} * ntfs::BootSectorsPerCluster(sector[ntfs::kBootSectorsPerCluster]);
    if (clusterBytes == 0 || clusterBytes > ntfs::kMaxClusterBytes)
        throw SimpleException(NtfsClusterSizeError(clusterBytes), SimpleException::kUserMessage);
}

// A volume that holds the undo data of a conversion that did not finish is
// not whole: its scan could read half-written metadata.
void RefuseInterruptedConversion(CVolumeDevice& device, const ConversionOptions& options) {
    if (FindUndoData(device) == UndoState::kNone)
        return;
    throw SimpleException(FormatW(L"%s holds the undo data of a conversion that was stopped before it finished. "
                                  L"Please put that conversion back first (vuzazeduvu undo on the command line; "
                                  L"the wizard offers it when it starts). Nothing was written.",
                                  TargetText(options).c_str()),
                          SimpleException::kUserMessage);
}

void ScannedVolume::Scan(ProgressInforAssist& assist, const ConversionOptions& options) {
    RefuseUnusableNtfsLayout(device);
    RefuseInterruptedConversion(device, options);
    std::unique_ptr<CFileRecord> root = LoadRootDirectory(&volume);
    RefuseUnfinishedVolume(&volume, *root);

    assist.span = 0.36f;
    device.progressTotal = 102400;
    device.progressDone = 0;
    device.progressSinceReport = 0;
    device.countReads = 1;
    device.progressSink = &assist;

    ScanOptions scanOptions;
    scanOptions.posixOnlyNames = options.posixOnlyNames;
    tree = ScanRootTree(root, &volume, scanOptions);

    assist.base = assist.base + assist.span;
    assist.span = 0.0f;
    assist.sink->SetProgress(assist.base);
    device.progressTotal = 0;
    device.progressDone = 0;
    device.progressSinceReport = 0;
    device.progressSink = nullptr;
    LogInfoA("totalfiles %d", totalfiles);
    LogInfoA("totaldirectories %d", totaldirectories);
    LogDebugA("scan: %d files, %d folders; %u-byte clusters, %u-byte records", totalfiles, totaldirectories,
              volume.clusterSize, volume.fileRecordSize);
}

void ScannedVolume::LayOut(const VolumeShape& shape) {
    const DiskGeometry& geometry = shape.geometry;
    const int64_t sectors = shape.sectors;
    if (sectors < 0)
        throw SimpleException(L"GetVolumeSectors() is error", SimpleException::kUserMessage);
    // The boot sector counts the volume's own sectors in 32 bits: 2 TB of
    // 512-byte sectors, 16 TB of 4096-byte ones.
    if (!FitsSectorCount(static_cast<uint64_t>(sectors), volume.bytesPerSector))
        throw SimpleException(VolumeSizeError(volume.bytesPerSector), SimpleException::kUserMessage);
    // A FAT32 sector smaller than the disk's cannot be written on its own,
    // and FAT drivers refuse such a volume.
    if (geometry.BytesPerSector > volume.bytesPerSector)
        throw SimpleException(DiskSectorSizeError(volume.bytesPerSector, geometry.BytesPerSector),
                              SimpleException::kUserMessage);
    const uint32_t ntfsClusterSectors = volume.clusterSize / kSectorSize;
    const Fat32Layout layout =
        ChooseFat32Layout(ntfsClusterSectors, static_cast<uint64_t>(sectors), volume.bytesPerSector);
    bootSector = BuildFat32BootSector(layout.geometry, geometry.SectorsPerTrack, geometry.TracksPerCylinder);
    clustersPerNtfsCluster = layout.clustersPerNtfsCluster;
    clusterBytes = layout.geometry.sectorsPerCluster * kSectorSize;
    LogDebugA("layout: %lld sectors, %u FAT32 clusters of %u bytes in %u-byte sectors, %u to an NTFS cluster",
              static_cast<long long>(sectors), layout.geometry.clusterCount, clusterBytes,
              layout.geometry.bytesPerSector, clustersPerNtfsCluster);
}

void ScannedVolume::ReadLabel() {
    volumeRecord.reset(new CFileRecord(&volume));
    volumeRecord->attrMask = ntfs::kMaskVolumeRecord;
    if (!volumeRecord->Load(kVolumeRecord))
        return;
    volumeRecord->ParseAttributes();
    const CAttr_VolName* name =
        static_cast<const CAttr_VolName*>(volumeRecord->FirstAttribute(ntfs::kSlotVolumeName));
    if (!name || !name->labelWide || name->labelLength < 1 || name->labelLength > kLabelBuffer - 1)
        return;
    // FAT drivers read the label, like short names, in the OEM code page.
    const std::string bytes = LabelBytes(name->labelWide.get(), name->labelLength);
    std::memcpy(label, bytes.data(), bytes.size());
    label[bytes.size()] = 0;
    hasLabel = !bytes.empty();
}

// Without NTFS's bitmap every free cluster counts as NTFS's: all writes
// then wait for the last step.
void ScannedVolume::ReadNtfsClusters(int64_t sectors) {
    // $Bitmap counts NTFS clusters, whatever size the FAT32 clusters have.
    uint64_t clusters = static_cast<uint64_t>(sectors) * kSectorSize / volume.clusterSize;
    if (clusters > volume.DeviceClusters())
        clusters = volume.DeviceClusters();
    if (!ntfsClusters.Read(&volume, clusters))
        LogWarningA("$Bitmap cannot be read; every cluster counts as used by NTFS");
}

void Start(IProgressInfor* sink, ProgressInforAssist& assist) {
    totalfiles = 0;
    totaldirectories = 0;
    droppedStreams = 0;
    sink->SetProgress(0.02f);
    sink->SetStatusText(L"Initialize NTFS directory struct...");
    assist.base = 0.02f;
}

ConversionTotals ScanTotals(const ScannedVolume& scanned) {
    ConversionTotals totals;
    totals.files = totalfiles;
    totals.directories = totaldirectories;
    totals.clusterBytes = scanned.clusterBytes;
    totals.streamsDropped = droppedStreams;
    return totals;
}

// What the system reports for the volume behind a handle, asked after the
// scan as the conversion always did.
VolumeShape QueryVolumeShape(VolumeHandle handle) {
    VolumeShape shape;
    shape.geometry = DiskGetDriveGeomtry(handle);
    shape.sectors = GetVolumeSectors(handle);
    return shape;
}

// The writes are flushed on the way (OrderedWrites.h): the job has not
// succeeded before the last flush returns.
ConversionTotals Convert(IProgressInfor* progress, CVolumeDevice& device, const VolumeShapeQuery& shape,
                         const ConversionOptions& options) {
    NoProgress none;
    IProgressInfor* sink = progress ? progress : &none;
    ProgressInforAssist assist(sink);
    Start(sink, assist);
    std::unique_ptr<ScannedVolume> scanned;
    try {
        scanned.reset(new ScannedVolume(device, shape, assist, options));
        BuildFat32(scanned->bootSector, &scanned->device, &assist, scanned->Root(), scanned->Label(),
                   scanned->clustersPerNtfsCluster, &scanned->ntfsClusters, options, false);
    } catch (const std::bad_alloc&) {
        // The writes turn a shortage of their own into a message that says
        // what the volume then is (OrderedWrites.h); one that reaches here
        // came while the volume was read and planned.
        LogErrorA("out of memory before the first write");
        throw SimpleException(FormatW(L"There was not enough memory to read and plan the conversion of %s. "
                                      L"Nothing was written.",
                                      TargetText(options).c_str()),
                              SimpleException::kUserMessage);
    }
    assist.SetStage(1.0f, L"Converting NTFS to FAT32 is successful.");
    return ScanTotals(*scanned);
}

ConversionTotals Plan(IProgressInfor* progress, CVolumeDevice& device, const VolumeShapeQuery& shape,
                      const ConversionOptions& options) {
    NoProgress none;
    IProgressInfor* sink = progress ? progress : &none;
    ProgressInforAssist assist(sink);
    Start(sink, assist);
    ScannedVolume scanned(device, shape, assist, options);
    const ClusterPlan plan = BuildFat32(scanned.bootSector, &scanned.device, &assist, scanned.Root(),
                                       scanned.Label(), scanned.clustersPerNtfsCluster, &scanned.ntfsClusters,
                                       options, true);
    ConversionTotals totals = ScanTotals(scanned);
    totals.clustersNeeded = plan.needed;
    totals.clustersFree = plan.free;
    totals.undoBytes = plan.undoBytes;
    totals.undoClusters = plan.undoClusters;
    return totals;
}

}  // namespace

ConversionTotals ConvertNtfsToFat32(IProgressInfor* progress, VolumeHandle handle, const ConversionOptions& options) {
    CVolumeDevice ownDevice(handle, 0);
    CVolumeDevice& device = options.device ? *options.device : ownDevice;
    return Convert(progress, device, [handle] { return QueryVolumeShape(handle); }, options);
}

ConversionTotals PlanNtfsToFat32(IProgressInfor* progress, VolumeHandle handle, const ConversionOptions& options) {
    CVolumeDevice ownDevice(handle, 0);
    CVolumeDevice& device = options.device ? *options.device : ownDevice;
    return Plan(progress, device, [handle] { return QueryVolumeShape(handle); }, options);
}

ConversionTotals ConvertNtfsToFat32(IProgressInfor* progress, CVolumeDevice& device, const VolumeShape& shape,
                                    const ConversionOptions& options) {
    return Convert(progress, device, [&shape] { return shape; }, OverCallersDevice(options));
}

ConversionTotals PlanNtfsToFat32(IProgressInfor* progress, CVolumeDevice& device, const VolumeShape& shape,
                                 const ConversionOptions& options) {
    return Plan(progress, device, [&shape] { return shape; }, OverCallersDevice(options));
}

namespace {

bool ReadLocator(CVolumeDevice& device, undo::Locator* locator) {
    uint8_t sector[kSectorSize];
    return device.ReadSectors(sector, undo::kLocatorSector, 1) && undo::ParseLocatorSector(sector, locator);
}

// The undo data kept in the volume, found through its locator.
class VolumeUndoData {
public:
    VolumeUndoData(CVolumeDevice* device, const std::wstring& target) {
        if (!ReadLocator(*device, &locator_))
            throw SimpleException(FormatW(L"%s holds no undo data of a conversion: it was not converted with undo "
                                          L"data kept in it, its undo data was deleted, or it was put back "
                                          L"already. Nothing was written.",
                                          target.c_str()),
                                  SimpleException::kUserMessage);
        const int64_t sectors = device->QuerySectorCount();
        area_.reset(new undo::AreaSource(device, locator_, sectors < 0 ? 0 : static_cast<uint64_t>(sectors)));
        source_.stream = area_.get();
        source_.name = L"the undo data on " + target;
        source_.locator = &locator_;
        source_.area = area_.get();
    }
    const RestoreSource& Source() const { return source_; }

private:
    undo::Locator locator_;
    std::unique_ptr<undo::AreaSource> area_;
    RestoreSource source_;
};

}  // namespace

UndoState FindUndoData(CVolumeDevice& device) {
    undo::Locator locator;
    if (!ReadLocator(device, &locator) ||
        locator.volume.volumeSectors != static_cast<uint64_t>(device.QuerySectorCount()))
        return UndoState::kNone;
    uint8_t boot[kSectorSize];
    if (!device.ReadSectors(boot, 0, 1))
        return UndoState::kInterrupted;
    const bool isFat32 = std::memcmp(boot + offsetof(RawBootSector, fsType), "FAT32   ", 8) == 0;
    const bool isNtfs = std::memcmp(boot + ntfs::kBootOemId, ntfs::kNtfsOemId, 8) == 0;
    const bool fromNtfs = locator.original == undo::Original::kNtfs;
    // The boot sector is written last, after a flush of everything else.
    if (fromNtfs ? isFat32 : isNtfs)
        return UndoState::kConverted;
    // A boot sector of the original kind other than the one the conversion
    // started from: the volume was formatted again since, and the locator is
    // a leftover.
    const bool formattedAgain = (fromNtfs ? isNtfs : isFat32) && Crc32(boot, kSectorSize) != locator.volume.bootCrc;
    return formattedAgain ? UndoState::kNone : UndoState::kInterrupted;
}

UndoState FindUndoData(VolumeHandle handle) {
    CVolumeDevice device(handle, 0);
    return FindUndoData(device);
}

bool UndoDataBegins(CVolumeDevice& device) {
    undo::Locator locator;
    if (!ReadLocator(device, &locator) ||
        locator.volume.volumeSectors != static_cast<uint64_t>(device.QuerySectorCount()))
        return false;
    // The link and the header lie in the first sector of the first run.
    undo::AreaSource area(&device, locator, locator.volume.volumeSectors);
    try {
        return undo::StreamReader(area).ReadHeader().volume == locator.volume;
    } catch (const undo::Damaged& damaged) {
        LogWarningA("the undo data's locator leads to no undo data (%s)", damaged.why.c_str());
        return false;
    }
}

bool UndoDataBegins(VolumeHandle handle) {
    CVolumeDevice device(handle, 0);
    return UndoDataBegins(device);
}

bool UndoDataPutsBackNtfs(CVolumeDevice& device) {
    undo::Locator locator;
    return ReadLocator(device, &locator) && locator.original == undo::Original::kNtfs;
}

bool UndoDataPutsBackNtfs(VolumeHandle handle) {
    CVolumeDevice device(handle, 0);
    return UndoDataPutsBackNtfs(device);
}

bool UndoDataFits(VolumeHandle handle) {
    CVolumeDevice device(handle, 0);
    try {
        VolumeUndoData data(&device, L"the volume");
        CheckUndoStream(data.Source(), &device, L"the volume");
    } catch (const SimpleException&) {
        return false;
    }
    return true;
}

void UndoNtfsToFat32(VolumeHandle handle, const std::string& undoFile, const ConversionOptions& options) {
    CVolumeDevice ownDevice(handle, 0);
    CVolumeDevice* device = options.device ? options.device : &ownDevice;
    const std::wstring target = TargetText(options);
    if (!undoFile.empty() && IsFileOnVolume(undoFile, handle))
        throw SimpleException(FormatW(L"The undo file %s cannot be on %s, the volume it puts back. Nothing was "
                                      L"written.",
                                      AnsiToWide(undoFile).c_str(), target.c_str()),
                              SimpleException::kUserMessage);
    if (IsReadOnlyTarget(handle))
        throw SimpleException(FormatW(L"Cannot write to %s: it is read-only (write-protected). Nothing was written.",
                                      target.c_str()),
                              SimpleException::kUserMessage);
    if (!undoFile.empty()) {
        RestoreFromUndoFile(undoFile, device, options.targetName.empty() ? "the volume" : options.targetName);
        return;
    }
    VolumeUndoData data(device, target);
    RestoreFromStream(data.Source(), device, target);
}

void UndoNtfsToFat32(CVolumeDevice& device) {
    const std::wstring target = L"the volume";
    VolumeUndoData data(&device, target);
    RestoreFromStream(data.Source(), &device, target);
}
