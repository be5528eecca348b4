#include "cli/VolumeDetails.h"

#include <cstring>
#include <memory>
#include <vector>

#include "common/PrintableText.h"
#include "common/SimpleException.h"
#include "common/SizeText.h"
#include "common/TextConv.h"
#include "common/Utf.h"
#include "common/WinFormat.h"
#include "engine/fat32/FatBootRecord.h"
#include "engine/fat32/FatVolumeReader.h"
#include "engine/ntfs/AttrVolName.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/Layout.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/NtfsClusterBitmap.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"

namespace {

const uint64_t kVolumeRecord = 3;
const int kTotalSectorsOffset = 0x28;

std::string ReadLabel(CNTFSVolume* volume) {
    CFileRecord record(volume);
    if (!record.Load(kVolumeRecord))
        return std::string();
    record.attrMask = ntfs::kMaskVolumeRecord;
    record.ParseAttributes();
    const CAttr_VolName* name =
        static_cast<const CAttr_VolName*>(record.FirstAttribute(ntfs::kSlotVolumeName));
    if (!name || !name->labelWide || name->labelLength == 0)
        return std::string();
    return WideToAnsi(std::wstring(name->labelWide.get(), name->labelLength));
}

// Clear bits of $Bitmap for the first clusterCount clusters.
bool CountFreeClusters(CNTFSVolume* volume, uint64_t clusterCount, uint64_t* freeClusters) {
    NtfsClusterBitmap bitmap;
    if (!bitmap.Read(volume, clusterCount))
        return false;
    *freeClusters = bitmap.CountFree();
    return true;
}

}  // namespace

bool HasNtfsBootSector(VolumeHandle handle) {
    if (GetVolumeSectors(handle) < 1)
        return false;
    CVolumeDevice device(handle, 0);
    uint8_t bootSector[CVolumeDevice::kSectorSize];
    return device.ReadSectors(bootSector, 0, 1) &&
           std::memcmp(bootSector + ntfs::kBootOemId, ntfs::kNtfsOemId, 8) == 0;
}

bool HasFat32BootSector(VolumeHandle handle) {
    if (GetVolumeSectors(handle) < 1)
        return false;
    CVolumeDevice device(handle, 0);
    uint8_t bootSector[CVolumeDevice::kSectorSize];
    return device.ReadSectors(bootSector, 0, 1) && LooksLikeFat32BootSector(bootSector);
}

bool ReadVolumeDetails(VolumeHandle handle, VolumeDetails* details) {
    *details = VolumeDetails();
    const int64_t sectors = GetVolumeSectors(handle);
    if (sectors < 0)
        return false;
    CVolumeDevice device(handle, 0);
    return ReadVolumeDetails(device, sectors, details);
}

bool ReadVolumeDetails(CVolumeDevice& device, int64_t sectors, VolumeDetails* details) {
    *details = VolumeDetails();
    details->totalBytes = sectors * CVolumeDevice::kSectorSize;
    CNTFSVolume volume(&device);
    if (volume.clusterSize == 0)
        return false;
    details->label = ReadLabel(&volume);
    // The NTFS volume's own length (boot sector field at 0x28, in its
    // sectors) ends a sector short of the device, where the backup boot
    // sector lies; $Bitmap bits past it are padding.
    uint8_t bootSector[CVolumeDevice::kSectorSize];
    if (!device.ReadSectors(bootSector, 0, 1))
        return false;
    const uint64_t ntfsSectors = ntfs::Le64(bootSector + kTotalSectorsOffset);
    const uint64_t sectorsPerCluster = volume.clusterSize / volume.bytesPerSector;
    if (sectorsPerCluster == 0)
        return false;
    // A damaged sector count may claim far more than the device holds.
    uint64_t clusterCount = ntfsSectors / sectorsPerCluster;
    if (clusterCount > volume.DeviceClusters())
        clusterCount = volume.DeviceClusters();
    uint64_t freeClusters = 0;
    if (!CountFreeClusters(&volume, clusterCount, &freeClusters))
        return false;
    details->freeBytes = static_cast<int64_t>(freeClusters * volume.clusterSize);
    return true;
}

bool ReadFat32Details(VolumeHandle handle, VolumeDetails* details) {
    *details = VolumeDetails();
    CVolumeDevice device(handle, 0);
    try {
        const std::unique_ptr<FatVolume> volume = ReadFatVolume(&device);
        const std::wstring label = Utf16ToWide(volume->label);
        details->label = Utf16ToUtf8(label.data(), label.size());
        details->totalBytes = GetVolumeSectors(handle) * CVolumeDevice::kSectorSize;
        details->freeBytes = int64_t{volume->freeClusters} * volume->boot.clusterBytes;
    } catch (const SimpleException&) {
        return false;
    }
    return true;
}

std::string FormatDetailsBlock(const std::string& target, const VolumeDetails& details, const char* heading) {
    return FormatA("\n%s \n\t Volume:\t%s \n\t Volume Label:\t%s \n\t Total Size:\t%ws \n\t Free Space:\t%ws\n\n",
                   heading, EscapeControls(target).c_str(), EscapeControls(details.label).c_str(),
                   FormatSize(details.totalBytes).c_str(), FormatSize(details.freeBytes).c_str());
}
