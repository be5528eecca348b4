#include "engine/ntfs/AttrList.h"

#include <set>
#include <utility>

#include "engine/ntfs/AttrFactory.h"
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
    // No file has a longer list; a longer one would only size the walk.
    if (listSize > kMaxAttributeListSize)
        return;
    // Each extension record's attributes of one type come in once, however
    // often the list names the pair: repeats add nothing, and a crafted list
    // could otherwise name one record thousands of times.
    std::set<std::pair<uint64_t, uint32_t>> taken;
    uint64_t offset = 0;
    uint8_t entry[kListEntryReadSize];
    for (;;) {
        uint32_t delivered = 0;
        if (!this->ReadBytes(&offset, entry, kListEntryReadSize, &delivered) ||
            delivered < kListEntryReadSize)
            return;
        const uint32_t type = Le32(entry + kListEntryType);
        const uint16_t entryLength = Le16(entry + kListEntryLength);
        // A length shorter than an entry would repeat or overlap entries; one
        // that reaches past the list is not an entry of it.
        if (entryLength < kListEntryMinLength || entryLength > listSize - offset)
            return;
        // Only a slot's exact type names attributes of that slot.
        if (!IsSlotType(type))
            return;
        const uint32_t slot = TypeSlot(type);
        const uint64_t recordNumber = Le48(entry + kListEntryRecord);
        // An attribute list never lives in an extension record: following
        // one there could lead back to this record and recurse without end.
        const bool wanted = recordNumber != owner->number && type != kTypeAttributeList &&
                            (owner->attrMask >> slot & 1) && taken.insert({recordNumber, slot}).second;
        if (wanted) {
            CFileRecord* extension = new CFileRecord(owner->volume);
            records.InsertEntry(extension);
            extension->attrMask = 1u << slot;
            // Attributes of the file live there: without them it would come
            // out short, so the scan refuses it. An extension record names its
            // base record; one that names another belongs to another file.
            if (!extension->Load(recordNumber) || !extension->IsInUse() ||
                extension->BaseRecord() != owner->number) {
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
