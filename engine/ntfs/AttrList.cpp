#include "engine/ntfs/AttrList.h"

#include "engine/ntfs/FileRecord.h"

using namespace ntfs;

template <typename Storage>
CAttr_AttrList<Storage>::CAttr_AttrList(uint8_t* header, uint32_t length, CFileRecord* record)
    : Storage(header, length, record) {}

template <typename Storage>
CAttr_AttrList<Storage>::~CAttr_AttrList() {}

template <typename Storage>
void CAttr_AttrList<Storage>::Follow(CFileRecord* owner) {
    if (owner->number == kNoRecord)
        return;
    const uint64_t listSize = this->DataSize();
    uint64_t offset = 0;
    uint8_t entry[kListEntryReadSize];
    for (;;) {
        uint32_t delivered = 0;
        if (!this->ReadBytes(&offset, entry, kListEntryReadSize, &delivered) ||
            delivered < kListEntryReadSize)
            return;
        const uint32_t type = Le32(entry + kListEntryType);
        const uint16_t entryLength = Le16(entry + kListEntryLength);
        // A zero length would repeat this entry forever; one that reaches
        // past the list is not an entry of it.
        if (entryLength == 0 || entryLength > listSize - offset)
            return;
        const uint32_t slot = TypeSlot(type);
        if (slot > 16)
            return;
        const uint64_t recordNumber = Le48(entry + kListEntryRecord);
        // An attribute list never lives in an extension record; following one
        // there could recurse through records without end.
        const bool wanted = recordNumber != owner->number && type != kTypeAttributeList &&
                            slot < 32 && (owner->attrMask >> slot & 1) && slot < kSlotCount;
        if (wanted) {
            CFileRecord* extension = new CFileRecord(owner->volume);
            records.InsertEntry(extension);
            extension->attrMask = 1u << slot;
            // Attributes of the file live there: without them it would come
            // out short, so the scan refuses it.
            if (!extension->Load(recordNumber) || !extension->IsInUse()) {
                owner->extensionUnreadable = true;
                return;
            }
            extension->ParseAttributes();
            CSList<CAttrBase>& from = extension->attrLists[slot];
            CSList<CAttrBase>& to = owner->attrLists[slot];
            for (CSList<CAttrBase>::Node* node = from.head; node; node = node->next) {
                to.InsertEntry(node->item);
                node->item = nullptr;  // moved; the emptied nodes go below
                if (owner->observer)
                    owner->observer(owner->observerContext, owner, to.tail->item);
            }
            from.RemoveAll();
        }
        offset += entryLength;
    }
}

template class CAttr_AttrList<CAttrResident>;
template class CAttr_AttrList<CAttrNonResident>;
