#pragma once
#include <cstdint>
#include <memory>

#include "common/SList.h"
#include "engine/ntfs/AttrBase.h"
#include "engine/ntfs/Layout.h"

class CNTFSVolume;
class CAttr_FileName;

// One MFT file record, loaded by number, fixed up, and turned into attribute
// objects kept in one list per type slot.
class CFileRecord {
public:
    typedef void (*Observer)(void* context, CFileRecord* owner, CAttrBase* attribute);

    explicit CFileRecord(CNTFSVolume* volume);
    CFileRecord(const CFileRecord&) = delete;
    CFileRecord& operator=(const CFileRecord&) = delete;
    virtual ~CFileRecord();

    bool Load(uint64_t recordNumber);
    bool ParseAttributes();
    // Folds the extents of split non-resident attributes together, per slot.
    void MergeExtents();

    CAttrBase* FirstAttribute(int slot) const;
    CAttr_FileName* FindFileName(uint8_t nameSpace) const;
    CAttrBase* UnnamedData() const;
    // The first name that is not a DOS name, into 260 characters; 0 if none.
    int CopyLongName(wchar_t* buffer) const;
    bool IsDirectory() const { return HeaderFlags() & ntfs::kRecordIsDirectory; }
    bool IsInUse() const { return HeaderFlags() & ntfs::kRecordInUse; }
    uint16_t SequenceNumber() const;
    // The base record that an extension record belongs to; 0 for a base record.
    uint64_t BaseRecord() const;
    bool IsSparse() const { return FileAttributes() & ntfs::kFileAttrSparse; }
    bool IsCompressed() const { return FileAttributes() & ntfs::kFileAttrCompressed; }
    bool IsEncrypted() const { return FileAttributes() & ntfs::kFileAttrEncrypted; }
    void ClearSlot(int slot) { attrLists[slot].RemoveAll(); }
    void ClearAllSlots();

    CNTFSVolume* volume;
    std::unique_ptr<uint8_t[]> buffer;  // the record after fixups; null when none is loaded
    uint32_t attrMask;
    CSList<CAttrBase> attrLists[ntfs::kSlotCount];
    uint64_t number;
    Observer observer;
    void* observerContext;
    // An extension record that the attribute list names could not be read.
    bool extensionUnreadable = false;

private:
    uint16_t HeaderFlags() const;
    uint32_t FileAttributes() const;
};
