#pragma once
#include <cstdint>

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

    // A new buffer of fileRecordSize bytes with the record as stored, or null.
    uint8_t* ReadRecordRaw(uint64_t recordNumber);

    CVolumeDevice* device;
    uint16_t bytesPerSector;
    uint32_t clusterSize;
    uint32_t fileRecordSize;
    uint32_t indexBlockSize;
    uint64_t mftOffset;
    uint16_t version;  // major * 256 + minor; 0 until read
    CFileRecord* mftRecord;  // record 0, kept while it locates records
    CAttrBase* mftData;      // its first $DATA, owned by mftRecord

private:
    bool ReadBootSector();
    void LoadMft();
    static void MftObserver(void* context, CFileRecord* owner, CAttrBase* attribute);
};
