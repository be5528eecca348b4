#include "engine/ntfs/NTFSVolume.h"

#include <cstring>
#include <memory>

#include "common/SimpleException.h"
#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/Layout.h"
#include "engine/volume/VolumeDevice.h"

using namespace ntfs;

uint32_t StructureSize(int8_t value, uint32_t clusterSize) {
    uint64_t size;
    if (value > 0)
        size = uint64_t{static_cast<uint8_t>(value)} * clusterSize;
    else if (value < 0 && -value < 32)
        size = uint64_t{1} << -value;
    else
        size = 0;
    const bool usable = size >= kMinStructureSize && size <= kMaxStructureSize && size % kMinStructureSize == 0;
    return usable ? static_cast<uint32_t>(size) : 0;
}

CNTFSVolume::CNTFSVolume(CVolumeDevice* device)
    : device(device),
      bytesPerSector(0),
      clusterSize(0),
      fileRecordSize(0),
      indexBlockSize(0),
      mftOffset(0),
      version(0),
      mftRecord(nullptr),
      mftData(nullptr),
      deviceSectors(0) {
    if (ReadBootSector()) {
        MeasureDevice();
        LoadMft();
    }
}

CNTFSVolume::~CNTFSVolume() { delete mftRecord; }

bool CNTFSVolume::ReadBootSector() {
    uint8_t sector[CVolumeDevice::kSectorSize];
    if (!device->ReadSectors(sector, 0, 1) ||
        std::memcmp(sector + kBootOemId, kNtfsOemId, 8) != 0)
        return false;
    const uint16_t sectorBytes = Le16(sector + kBootBytesPerSector);
    const uint32_t sectorsPerCluster = BootSectorsPerCluster(sector[kBootSectorsPerCluster]);
    // Zero sizes make every later computation meaningless: not NTFS.
    if (sectorBytes == 0 || sectorsPerCluster == 0)
        return false;
    uint64_t clusterBytes;
    if (!MulU64(sectorBytes, sectorsPerCluster, &clusterBytes) || clusterBytes > kMaxClusterBytes)
        return false;
    const uint32_t cluster = static_cast<uint32_t>(clusterBytes);
    const uint32_t recordSize = StructureSize(static_cast<int8_t>(sector[kBootClustersPerRecord]), cluster);
    const uint32_t blockSize = StructureSize(static_cast<int8_t>(sector[kBootClustersPerIndexBlock]), cluster);
    uint64_t mftByteOffset;
    if (recordSize == 0 || blockSize == 0 || !MulU64(Le64(sector + kBootMftLcn), cluster, &mftByteOffset))
        return false;
    bytesPerSector = sectorBytes;
    clusterSize = cluster;
    fileRecordSize = recordSize;
    indexBlockSize = blockSize;
    mftOffset = mftByteOffset;
    return true;
}

// The device's real length bounds every walk whose size comes from the disk.
// Where the system cannot tell it (it always can for volumes and images),
// the NTFS volume's own sector count stands in.
void CNTFSVolume::MeasureDevice() {
    try {
        const int64_t sectors = device->QuerySectorCount();
        if (sectors > 0) {
            deviceSectors = static_cast<uint64_t>(sectors);
            return;
        }
    } catch (const SimpleException&) {
    }
    uint8_t sector[CVolumeDevice::kSectorSize];
    if (device->ReadSectors(sector, 0, 1)) {
        uint64_t ntfsBytes;
        if (MulU64(Le64(sector + kBootTotalSectors), bytesPerSector, &ntfsBytes))
            deviceSectors = ntfsBytes / CVolumeDevice::kSectorSize + 1;
    }
}

uint64_t CNTFSVolume::DeviceBytes() const {
    uint64_t bytes;
    return MulU64(deviceSectors, CVolumeDevice::kSectorSize, &bytes) ? bytes : ~uint64_t{0};
}

uint64_t CNTFSVolume::DeviceClusters() const { return clusterSize ? DeviceBytes() / clusterSize : 0; }

void CNTFSVolume::LoadMft() {
    std::unique_ptr<CFileRecord> volumeRecord(new CFileRecord(this));
    volumeRecord->attrMask = kMaskVolumeRecord;
    if (!volumeRecord->Load(3))
        return;
    volumeRecord->ParseAttributes();
    const CAttr_VolInfo* info =
        static_cast<const CAttr_VolInfo*>(volumeRecord->FirstAttribute(kSlotVolumeInformation));
    if (!info)
        return;
    version = static_cast<uint16_t>(info->MajorVersion() * 256 + info->MinorVersion());
    if (version < 0x0300)
        return;
    mftRecord = new CFileRecord(this);
    mftRecord->attrMask = kMaskMftRecord;
    if (!mftRecord->Load(0))
        return;
    mftRecord->observer = &CNTFSVolume::MftObserver;
    mftRecord->observerContext = this;
    mftRecord->ParseAttributes();
    mftData = mftRecord->FirstAttribute(kSlotData);
    if (!mftData) {
        delete mftRecord;
        mftRecord = nullptr;
    }
}

// Keeps mftData current while the $MFT's own extension records are read, so
// that those beyond the MFT's first run are found through the runs known so far.
void CNTFSVolume::MftObserver(void* context, CFileRecord* owner, CAttrBase* attribute) {
    CNTFSVolume* volume = static_cast<CNTFSVolume*>(context);
    if (attribute->Type() != kTypeData || owner != volume->mftRecord)
        return;
    owner->MergeExtents();
    volume->mftData = owner->FirstAttribute(kSlotData);
    volume->mftCache_.Clear();
}

bool CNTFSVolume::ReadRecordRaw(uint64_t recordNumber, uint8_t* destination) {
    if (fileRecordSize == 0)
        return false;
    uint64_t byteOffset;
    if (!MulU64(recordNumber, fileRecordSize, &byteOffset))
        return false;
    if (recordNumber >= kFirstUserRecord && mftData) {
        if (mftCache_.Read(*mftData, clusterSize, byteOffset, destination, fileRecordSize))
            return true;
        uint32_t delivered = 0;
        return mftData->ReadBytes(&byteOffset, destination, fileRecordSize, &delivered) &&
               delivered == fileRecordSize;
    }
    return AddU64(mftOffset, byteOffset, &byteOffset) &&
           device->ReadSectors(destination, byteOffset / CVolumeDevice::kSectorSize,
                               fileRecordSize / CVolumeDevice::kSectorSize);
}
