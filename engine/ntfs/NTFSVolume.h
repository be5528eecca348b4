#pragma once
#include <cstdint>

#include "engine/ntfs/MftCache.h"

class CVolumeDevice;
class CFileRecord;
class CAttrBase;

// An NTFS volume as read from its boot sector: the sizes everything else
// needs and the way to the MFT. A volume whose boot sector is not NTFS keeps
// every size at zero, and no record loads from it.
class CNTFSVolume {
public:
    explicit CNTFSVolume(CVolumeDevice* device);
    CNTFSVolume(const CNTFSVolume&) = delete;
    CNTFSVolume& operator=(const CNTFSVolume&) = delete;
    virtual ~CNTFSVolume();

    // Reads the record as stored (fixups not applied) into destination,
    // fileRecordSize bytes; false when it cannot be read.
    bool ReadRecordRaw(uint64_t recordNumber, uint8_t* destination);
    // What the device really holds, the bound of every walk sized by the disk.
    uint64_t DeviceBytes() const;
    uint64_t DeviceClusters() const;

    CVolumeDevice* device;
    uint16_t bytesPerSector;
    uint32_t clusterSize;
    uint32_t fileRecordSize;
    uint32_t indexBlockSize;
    uint64_t mftOffset;
    uint16_t version;  // major * 256 + minor; 0 until read
    CFileRecord* mftRecord;  // record 0, kept while it locates records
    CAttrBase* mftData;      // its first $DATA, owned by mftRecord
    uint64_t deviceSectors;  // 512-byte sectors; 0 when the boot sector is not NTFS

private:
    MftCache mftCache_;  // the clusters of records read through mftData

    bool ReadBootSector();
    void MeasureDevice();
    void LoadMft();
    static void MftObserver(void* context, CFileRecord* owner, CAttrBase* attribute);
};

// The size of a file record or an index block from its boot sector byte: a
// positive value counts clusters, a negative one gives 2^-value bytes. 0 for
// a size NTFS cannot have: below 512 bytes, above 64 KiB, or not a whole
// number of sectors.
uint32_t StructureSize(int8_t value, uint32_t clusterSize);
