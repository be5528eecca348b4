#pragma once
// The small typed attributes: views of one value each.
#include "engine/ntfs/AttrBase.h"
#include "engine/ntfs/FileName.h"

class CAttr_StdInfo : public CAttrResident {
public:
    CAttr_StdInfo(uint8_t* header, uint32_t length, CFileRecord* record)
        : CAttrResident(header, length, record), stdInfo(value) {}
    // The factory only builds one whose value holds these fields.
    uint32_t FileAttributes() const { return ntfs::Le32(stdInfo + ntfs::kStdInfoFlags); }
    uint64_t ModificationTime() const { return ntfs::Le64(stdInfo + ntfs::kStdInfoModificationTime); }
    uint64_t CreationTime() const { return ntfs::Le64(stdInfo + ntfs::kStdInfoCreationTime); }
    uint64_t AccessTime() const { return ntfs::Le64(stdInfo + ntfs::kStdInfoAccessTime); }

    const uint8_t* stdInfo;
};

class CAttr_FileName : public CAttrResident, public CFileName {
public:
    CAttr_FileName(uint8_t* header, uint32_t length, CFileRecord* record)
        : CAttrResident(header, length, record), CFileName(value) {}
    // The value in the record buffer, for refreshing flags and times.
    uint8_t* MutableValue() { return value; }
};

class CAttr_VolInfo : public CAttrResident {
public:
    CAttr_VolInfo(uint8_t* header, uint32_t length, CFileRecord* record)
        : CAttrResident(header, length, record), volInfo(value) {}
    uint8_t MajorVersion() const { return volInfo[ntfs::kVolInfoMajor]; }
    uint8_t MinorVersion() const { return volInfo[ntfs::kVolInfoMinor]; }

    const uint8_t* volInfo;
};

template <typename Storage>
class CAttr_Data : public Storage {
public:
    CAttr_Data(uint8_t* header, uint32_t length, CFileRecord* record)
        : Storage(header, length, record) {}
};
