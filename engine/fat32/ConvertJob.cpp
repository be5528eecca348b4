/*
 * Runs a conversion, its dry run and its undo on a volume handle. Conversion and dry run share one
 * path: reset the totals and the progress, scan the NTFS tree, build the boot sector, read the
 * label and NTFS's cluster bitmap, then hand everything to BuildFat32, whose last argument tells
 * the two apart. The file and directory totals belong to no object here, so each run clears them
 * before its scan and the dry run copies them out at the end. Undo needs no scan: it checks the
 * undo file's place and the target, then restores.
 */
#include "engine/fat32/ConvertJob.h"

#include <cstring>
#include <memory>

#include "common/SimpleException.h"
#include "common/SizeText.h"
#include "common/WinFormat.h"
#include "engine/fat32/BootSector.h"
#include "engine/fat32/BuildFat32.h"
#include "engine/fat32/ClusterPlan.h"
#include "engine/fat32/NFat.h"
#include "engine/ntfs/NtfsClusterBitmap.h"
#include "engine/fat32/ProgressInforAssist.h"
#include "engine/ntfs/AttrVolName.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/Layout.h"
#include "engine/ntfs/NTFSVolume.h"
#include "common/TextConv.h"
#include "engine/fat32/UndoFile.h"
#include "engine/fat32/WriteChecks.h"
#include "engine/volume/DurableFile.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/WriteTarget.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

using namespace fat32;

namespace {

const uint64_t kRootDirectoryRecord = 5;
const uint64_t kVolumeRecord = 3;
// 2^32 sectors of 512 bytes are 2 TB. The sector count is later narrowed to 32 bits, so 4294967295
// is the largest that passes.
const int64_t kMaxSectors = int64_t{1} << 32;
// Fewer clusters than this and every FAT driver reads the volume as FAT16.
const uint32_t kMinFat32Clusters = 65525;
const size_t kLabelBuffer = 260;

// Takes the place of a null progress pointer, so that the code below can call its sink without
// testing it.
class NoProgress : public IProgressInfor {
public:
    void SetProgress(float) override {}
    void SetStatusText(const wchar_t*) override {}
};

// Everything a conversion reads before it plans: the NTFS volume, its whole
// directory tree, the FAT32 boot sector for it and the label. Members are
// torn down in reverse order: label record, tree, NTFS volume, device (which
// leaves the caller's handle open).
class ScannedVolume {
public:
    ScannedVolume(VolumeHandle handle, ProgressInforAssist& assist, CVolumeDevice* givenDevice = nullptr);

    FILE_ITEM* Root() const { return tree->Get(); }
    // The text lies inside this object, so the pointer must not be used after the object is gone.
    // Null means the volume has no usable label.
    const char* Label() const { return hasLabel ? label : nullptr; }

    CVolumeDevice ownDevice;
    // Bound to the caller's device when one is given, otherwise to ownDevice. It has to be
    // declared between ownDevice and volume: members are built in this order, and volume is given
    // its address. A caller's device must outlive this object.
    CVolumeDevice& device;
    CNTFSVolume volume;
    std::unique_ptr<FileTreeHolder> tree;
    std::unique_ptr<CFileRecord> volumeRecord;
    SectorImage bootSector;
    uint32_t clusterBytes;
    char label[kLabelBuffer];
    bool hasLabel;
    NtfsClusterBitmap ntfsClusters;

private:
    void Scan(ProgressInforAssist& assist);
    void LayOut(VolumeHandle handle);
    void ReadLabel();
};

ScannedVolume::ScannedVolume(VolumeHandle handle, ProgressInforAssist& assist, CVolumeDevice* givenDevice)
    : ownDevice(handle, 0), device(givenDevice ? *givenDevice : ownDevice), volume(&device), clusterBytes(0),
      hasLabel(false) {
    std::memset(label, 0, sizeof label);
    Scan(assist);
    // Has to come before the cluster count below, which divides by the clusterBytes set here. For
    // example, 2097152 sectors of 512 bytes with clusters of 4096 bytes make 262144 NTFS clusters.
    LayOut(handle);
    ReadLabel();
    // Without it every free cluster counts as NTFS's: all writes wait for the last step.
    const uint64_t ntfsClusterCount =
        clusterBytes ? static_cast<uint64_t>(GetVolumeSectors(handle)) * kSectorSize / clusterBytes : 0;
    if (!ntfsClusters.Read(&volume, ntfsClusterCount))
        LogWarningA("$Bitmap cannot be read; every cluster counts as used by NTFS");
}

// Volumes whose sectors are not 512 bytes, or whose clusters are larger than
// FAT32's largest, are refused here with their own sentence: the scan would
// misread them and say less.
void RefuseUnusableNtfsLayout(CVolumeDevice& device) {
    uint8_t sector[kSectorSize];
    // Only a readable boot sector that carries the NTFS id is judged here. Otherwise the function
    // returns without refusing, and the scan carries on.
    if (!device.ReadSectors(sector, 0, 1) || std::memcmp(sector + ntfs::kBootOemId, ntfs::kNtfsOemId, 8) != 0)
        return;
    const uint32_t bytesPerSector = le16(sector + ntfs::kBootBytesPerSector);
    if (bytesPerSector != kSectorSize)
        throw SimpleException(SectorSizeError(bytesPerSector), SimpleException::kUserMessage);
    // Above 0x80 the byte is a negative power of two: 2^(256 - value) sectors.
    const uint32_t clusterByte = sector[ntfs::kBootSectorsPerCluster];
    if (clusterByte > kMaxSectorsPerCluster) {
        // A byte of 0xF8 (248) gives a shift of 8, so the clusters are 512 << 8 = 131072 bytes. A
        // shift of 32 or more is reported as 0, since a large one, such as 127 for 0x81, would
        // overflow 64 bits.
        const uint32_t shift = 256 - clusterByte;
        const uint64_t clusterBytes = shift < 32 ? uint64_t{kSectorSize} << shift : 0;
        throw SimpleException(ClusterSizeUnusableError(clusterBytes), SimpleException::kUserMessage);
    }
}

void ScannedVolume::Scan(ProgressInforAssist& assist) {
    RefuseUnusableNtfsLayout(device);
    std::unique_ptr<CFileRecord> root(new CFileRecord(&volume));
    if (!root->Load(kRootDirectoryRecord))
        throw SimpleException(L"Cannot read root directory of volume.", SimpleException::kUserMessage);
    root->attrMask = ntfs::kMaskRootDirectory;
    if (!root->ParseAttributes())
        throw SimpleException(L"Cannot parse attributes", SimpleException::kUserMessage);

    // The scan gets 0.36 of the bar. Starting from the base of 0.02 set by Start, it ends at 0.38.
    // The device measures its reads against a fixed total, whatever the size of the tree.
    assist.span = 0.36f;
    device.progressTotal = 102400;
    device.progressDone = 0;
    device.progressSinceReport = 0;
    device.countReads = 1;
    device.progressSink = &assist;

    // The item is built from the released record, and the holder takes over the item with FreeTree
    // to free it. Root() may be called only from here on, because it goes through tree, which is
    // null until now.
    tree.reset(new FileTreeHolder(new FILE_ITEM(root.release()), &FreeTree));
    ScanDirectory(Root()->record, &volume, Root());

    // Moving the finished span into the base keeps the bar at 0.38 even if the scan made fewer
    // reads than the fixed total. The device then lets go of the sink, so later reads no longer
    // report to it.
    assist.base = assist.base + assist.span;
    assist.span = 0.0f;
    assist.sink->SetProgress(assist.base);
    device.progressTotal = 0;
    device.progressDone = 0;
    device.progressSinceReport = 0;
    device.progressSink = nullptr;
    LogInfoA("totalfiles %d", totalfiles);
    LogInfoA("totaldirectories %d", totaldirectories);
}

void ScannedVolume::LayOut(VolumeHandle handle) {
    const DiskGeometry geometry = DiskGetDriveGeomtry(handle);
    const int64_t sectors = GetVolumeSectors(handle);
    // This test must stay ahead of the narrowing below: -1 is less than kMaxSectors, so it would
    // pass the next check and turn into 4294967295 sectors.
    if (sectors == -1)
        throw SimpleException(L"GetVolumeSectors() is error", SimpleException::kUserMessage);
    if (sectors >= kMaxSectors)
        throw SimpleException(L"The coverting volume cannot more than 2TB.", SimpleException::kUserMessage);
    // With 4096-byte clusters and 512-byte sectors this is 8. The test avoids a division by zero
    // when the volume has no sector size.
    const uint32_t sectorsPerCluster = volume.bytesPerSector ? volume.clusterSize / volume.bytesPerSector : 0;
    bootSector = BuildFat32BootSector(sectorsPerCluster, static_cast<uint32_t>(sectors),
                                      geometry.SectorsPerTrack, geometry.TracksPerCylinder,
                                      volume.bytesPerSector);
    clusterBytes = volume.clusterSize;
    // The geometry is read back from the sector just built, so the count checked is the one that
    // the boot sector itself describes. 65524 clusters are refused, 65525 pass.
    const Fat32Geometry layout = ReadFat32Geometry(bootSector);
    if (layout.clusterCount < kMinFat32Clusters) {
        LogErrorA("%u clusters are too few for FAT32.", layout.clusterCount);
        throw SimpleException(
            FormatW(L"The volume is too small to convert to FAT32 with its cluster size of %s: it would "
                    L"have %u clusters, and FAT32 needs at least 65525 (with fewer, every system reads "
                    L"the volume as FAT16).\nPlease convert a larger volume, or one formatted with smaller "
                    L"clusters.",
                    FormatSize(static_cast<int64_t>(clusterBytes)).c_str(), layout.clusterCount),
            SimpleException::kUserMessage);
    }
}

// A label is optional. Unlike the scan and the layout, which throw, each early return here just
// leaves hasLabel false, and Label() then gives null.
void ScannedVolume::ReadLabel() {
    volumeRecord.reset(new CFileRecord(&volume));
    volumeRecord->attrMask = ntfs::kMaskVolumeRecord;
    if (!volumeRecord->Load(kVolumeRecord))
        return;
    volumeRecord->ParseAttributes();
    const CAttr_VolName* name =
        static_cast<const CAttr_VolName*>(volumeRecord->FirstAttribute(ntfs::kSlotVolumeName));
    // Lengths from 1 to 259 are accepted, which leaves room in the 260-byte buffer for the
    // terminator.
    if (!name || !name->labelNarrow || name->labelLength < 1 || name->labelLength > kLabelBuffer - 1)
        return;
    // Up to labelLength bytes and the terminator, stopping at the terminator.
    for (uint32_t i = 0; i <= name->labelLength; ++i) {
        label[i] = name->labelNarrow[i];
        if (label[i] == 0)
            break;
    }
    label[kLabelBuffer - 1] = 0;
    hasLabel = true;
}

// Has to run before a ScannedVolume is built: the scan's share of the bar starts at the base set
// here, and totals left from an earlier run must not carry over.
void Start(IProgressInfor* sink, ProgressInforAssist& assist) {
    totalfiles = 0;
    totaldirectories = 0;
    sink->SetProgress(0.02f);
    sink->SetStatusText(L"Initialize NTFS directory struct...");
    assist.base = 0.02f;
}

}  // namespace

void ConvertNtfsToFat32(IProgressInfor* progress, VolumeHandle handle) {
    ConvertNtfsToFat32(progress, handle, ConversionOptions());
}

void ConvertNtfsToFat32(IProgressInfor* progress, VolumeHandle handle, const ConversionOptions& options) {
    NoProgress none;
    IProgressInfor* sink = progress ? progress : &none;
    ProgressInforAssist assist(sink);
    Start(sink, assist);
    // Refusals found while scanning or laying out are thrown from this constructor, so BuildFat32
    // is then never called.
    ScannedVolume scanned(handle, assist, options.device);
    BuildFat32(scanned.bootSector, &scanned.device, &assist, scanned.Root(), scanned.Label(), &scanned.ntfsClusters,
               options, false);
    // Reached only when BuildFat32 returns without throwing, so the success text cannot follow a
    // failure.
    assist.SetStage(1.0f, L"Converting NTFS to FAT32 is successful.");
}

ConversionTotals PlanNtfsToFat32(IProgressInfor* progress, VolumeHandle handle) {
    return PlanNtfsToFat32(progress, handle, ConversionOptions());
}

ConversionTotals PlanNtfsToFat32(IProgressInfor* progress, VolumeHandle handle, const ConversionOptions& options) {
    NoProgress none;
    IProgressInfor* sink = progress ? progress : &none;
    ProgressInforAssist assist(sink);
    Start(sink, assist);
    ScannedVolume scanned(handle, assist, options.device);
    // The final true asks for the plan alone. The cluster counts below come from its result, the
    // file and directory counts from the totals.
    const ClusterPlan plan = BuildFat32(scanned.bootSector, &scanned.device, &assist, scanned.Root(),
                                       scanned.Label(), &scanned.ntfsClusters, options, true);
    ConversionTotals totals;
    totals.files = totalfiles;
    totals.directories = totaldirectories;
    totals.clusterBytes = scanned.clusterBytes;
    totals.clustersNeeded = plan.needed;
    totals.clustersFree = plan.free;
    return totals;
}

void UndoNtfsToFat32(VolumeHandle handle, const std::string& undoFile, const ConversionOptions& options) {
    CVolumeDevice ownDevice(handle, 0);
    CVolumeDevice* device = options.device ? options.device : &ownDevice;
    // Both refusals come before RestoreFromUndoFile is called, which is why they can say that
    // nothing was written. Restoring over the volume that holds the undo file would overwrite the
    // source being read.
    if (IsFileOnVolume(undoFile, handle))
        throw SimpleException(FormatW(L"The undo file %s cannot be on %s, the volume it puts back. Nothing was "
                                      L"written.",
                                      AnsiToWide(undoFile).c_str(), TargetText(options).c_str()),
                              SimpleException::kUserMessage);
    if (IsReadOnlyTarget(handle))
        throw SimpleException(FormatW(L"Cannot write to %s: it is read-only (write-protected). Nothing was written.",
                                      TargetText(options).c_str()),
                              SimpleException::kUserMessage);
    RestoreFromUndoFile(undoFile, device, options.targetName.empty() ? "the volume" : options.targetName);
}
