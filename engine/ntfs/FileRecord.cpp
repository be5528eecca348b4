#include "engine/ntfs/FileRecord.h"

#include <cstring>
#include <memory>

#include "engine/ntfs/AttrFactory.h"
#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/Fixup.h"
#include "engine/ntfs/NTFSVolume.h"

using namespace ntfs;

namespace {

// One step of the attribute walk: the attribute at offset, or false where the
// walk ends (the end marker, or a header that does not fit the record).
bool AttributeAt(const ByteView& record, uint64_t offset, uint32_t* type, uint32_t* length) {
    if (!record.Fits(offset, kAttrLength + 4))
        return false;
    *type = record.U32(offset + kAttrType);
    *length = record.U32(offset + kAttrLength);
    // A length shorter than any attribute header (zero included) would
    // stall the walk or read beyond the attribute.
    return *type != kAttrEnd && *length >= kResidentHeaderSize && record.Fits(offset, *length);
}

}  // namespace

CFileRecord::CFileRecord(CNTFSVolume* volume)
    : volume(volume),
      attrMask(kMaskAll),
      number(kNoRecord),
      observer(nullptr),
      observerContext(nullptr) {}

// Slot 1 (extension records) goes before the attributes that point into its
// records; attribute destructors never read record data.
CFileRecord::~CFileRecord() { ClearAllSlots(); }

void CFileRecord::ClearAllSlots() {
    for (int slot = 0; slot < kSlotCount; ++slot)
        attrLists[slot].RemoveAll();
}

bool CFileRecord::Load(uint64_t recordNumber) {
    ClearAllSlots();
    extensionUnreadable = false;
    // A record loaded again keeps its buffer: the volume's record size is
    // fixed once it is read.
    if (!buffer && volume->fileRecordSize != 0)
        buffer.reset(new uint8_t[volume->fileRecordSize]);
    if (!buffer || !volume->ReadRecordRaw(recordNumber, buffer.get())) {
        buffer.reset();
        number = kNoRecord;
        return false;
    }
    number = recordNumber;
    if (std::memcmp(buffer.get() + kRecordSignature, "FILE", 4) != 0 ||
        !ApplyFixups(buffer.get(), volume->fileRecordSize, kRecordUsaOffset, kUpdateSequenceStride)) {
        buffer.reset();
        return false;
    }
    return true;
}

bool CFileRecord::ParseAttributes() {
    ClearAllSlots();
    if (!buffer)
        return false;
    const ByteView recordView(buffer.get(), volume->fileRecordSize);
    uint64_t offset = recordView.U16(kRecordFirstAttribute);
    uint8_t* listHeader = nullptr;
    uint32_t listLength = 0;
    uint32_t type = 0, length = 0;
    while (AttributeAt(recordView, offset, &type, &length)) {
        const uint32_t slot = TypeSlot(type);
        uint8_t* header = buffer.get() + offset;
        if (attrMask >> (slot % 32) & 1) {
            if (type == kTypeAttributeList) {
                listHeader = header;
                listLength = length;
            } else {
                // A type the mask selects but that is no slot's own (0x35
                // in the $FILE_NAME slot, 0x1000 beyond the last) is damage.
                if (!IsSlotType(type))
                    return false;
                std::unique_ptr<CAttrBase> attribute(CreateAttribute(header, length, this));
                if (!attribute)
                    return false;
                // The list owns it once its node is made.
                attrLists[slot].InsertEntry(attribute.get());
                attribute.release();
            }
        }
        offset += length;
    }
    if (listHeader) {
        std::unique_ptr<CAttrBase> list(CreateAttribute(listHeader, listLength, this));
        if (!list)
            return false;
        attrLists[kSlotAttributeList].InsertEntry(list.get());
        list.release();
        MergeExtents();
    }
    return true;
}

CAttrBase* CFileRecord::FirstAttribute(int slot) const {
    const CSList<CAttrBase>& list = attrLists[slot];
    return list.head ? list.head->item : nullptr;
}

CAttr_FileName* CFileRecord::FindFileName(uint8_t nameSpace) const {
    for (CSList<CAttrBase>::Node* node = attrLists[kSlotFileName].head; node; node = node->next) {
        CAttr_FileName* name = static_cast<CAttr_FileName*>(node->item);
        if (name->NameSpace() == nameSpace)
            return name;
    }
    return nullptr;
}

CAttrBase* CFileRecord::UnnamedData() const {
    for (CSList<CAttrBase>::Node* node = attrLists[kSlotData].head; node; node = node->next) {
        if (node->item->NameLength() == 0)
            return node->item;
    }
    return nullptr;
}

int CFileRecord::CopyLongName(wchar_t* buffer260) const {
    for (CSList<CAttrBase>::Node* node = attrLists[kSlotFileName].head; node; node = node->next) {
        CAttr_FileName* name = static_cast<CAttr_FileName*>(node->item);
        if (name->StoredNameLength() > 0 && name->NameSpace() != kNameSpaceDos)
            return name->CopyName(buffer260);
    }
    // No name was copied, so the buffer is terminated here for callers that ignore the 0.
    buffer260[0] = 0;
    return 0;
}

uint16_t CFileRecord::HeaderFlags() const { return buffer ? Le16(buffer.get() + kRecordFlags) : 0; }

// Without a buffer this is kNoRecord, as 0 would pass for a base record.
uint64_t CFileRecord::BaseRecord() const { return buffer ? Le48(buffer.get() + kRecordBaseRecord) : kNoRecord; }

uint16_t CFileRecord::SequenceNumber() const { return buffer ? Le16(buffer.get() + kRecordSequence) : 0; }

// Also 0 when attrMask left $STANDARD_INFORMATION out, so IsSparse, IsCompressed and IsEncrypted
// need a parse that selected it to tell anything.
uint32_t CFileRecord::FileAttributes() const {
    const CAttr_StdInfo* info = static_cast<const CAttr_StdInfo*>(FirstAttribute(kSlotStandardInformation));
    return info ? info->FileAttributes() : 0;
}
