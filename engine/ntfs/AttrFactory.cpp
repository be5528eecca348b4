#include "engine/ntfs/AttrFactory.h"

#include <memory>

#include "engine/ntfs/AttrBitmap.h"
#include "engine/ntfs/AttrList.h"
#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/AttrVolName.h"
#include "engine/ntfs/IndexAlloc.h"
#include "engine/ntfs/IndexRoot.h"

using namespace ntfs;

namespace {

bool HeaderUsable(ByteView attribute, bool nonResident) {
    if (!attribute.Fits(0, nonResident ? kNonResidentHeaderSize : kResidentHeaderSize))
        return false;
    const uint8_t nameLength = attribute.U8(kAttrNameLength);
    return nameLength == 0 || attribute.Fits(attribute.U16(kAttrNameOffset), 2u * nameLength);
}

// A resident value of at least minimum bytes that lies inside the attribute.
bool ValueUsable(ByteView attribute, uint32_t minimum) {
    const uint32_t valueLength = attribute.U32(kAttrValueLength);
    return valueLength >= minimum && attribute.Fits(attribute.U16(kAttrValueOffset), valueLength);
}

template <typename Attr>
CAttrBase* MakeResident(ByteView view, uint8_t* header, uint32_t length, CFileRecord* record,
                        uint32_t minimum) {
    if (!HeaderUsable(view, false) || !ValueUsable(view, minimum))
        return nullptr;
    return new Attr(header, length, record);
}

template <template <typename> class Attr>
CAttrBase* MakeEither(ByteView view, uint8_t* header, uint32_t length, CFileRecord* record) {
    const bool nonResident = view.U8(kAttrNonResident) != 0;
    if (!HeaderUsable(view, nonResident) || (!nonResident && !ValueUsable(view, 0)))
        return nullptr;
    if (nonResident)
        return new Attr<CAttrNonResident>(header, length, record);
    return new Attr<CAttrResident>(header, length, record);
}

template <typename Storage>
class CAttr_Plain : public Storage {
public:
    CAttr_Plain(uint8_t* header, uint32_t length, CFileRecord* record) : Storage(header, length, record) {}
};

bool FileNameUsable(ByteView view) {
    return ValueUsable(view, kFnName) &&
           CFileName::FitsIn(view.Sub(view.U16(kAttrValueOffset), view.U32(kAttrValueLength)));
}

}  // namespace

bool IsSlotType(uint32_t type) { return type % 16 == 0 && TypeSlot(type) < static_cast<uint32_t>(kSlotCount); }

bool FormAllowed(uint32_t type, bool nonResident) {
    switch (type) {
    case kTypeStandardInformation:
    case kTypeFileName:
    case kTypeVolumeName:
    case kTypeVolumeInformation:
    case kTypeIndexRoot:
        return !nonResident;
    case kTypeIndexAllocation:
        return nonResident;
    default:
        return true;
    }
}

CAttrBase* CreateAttribute(uint8_t* header, uint32_t length, CFileRecord* record) {
    const ByteView view(header, length);
    // Every class below is chosen by the exact type and reads the form it
    // is built as; a header that says otherwise is damage, never a guess.
    if (!IsSlotType(view.U32(kAttrType)) || !FormAllowed(view.U32(kAttrType), view.U8(kAttrNonResident) != 0))
        return nullptr;
    switch (view.U32(kAttrType)) {
    case kTypeStandardInformation:
        return MakeResident<CAttr_StdInfo>(view, header, length, record, kStdInfoMinSize);
    case kTypeAttributeList: {
        const bool nonResident = view.U8(kAttrNonResident) != 0;
        if (!HeaderUsable(view, nonResident) || (!nonResident && !ValueUsable(view, 0)))
            return nullptr;
        // Following the list allocates: memory running out must not lose it.
        if (nonResident) {
            std::unique_ptr<CAttr_AttrList<CAttrNonResident>> list(
                new CAttr_AttrList<CAttrNonResident>(header, length, record));
            list->Follow(record);
            return list.release();
        }
        std::unique_ptr<CAttr_AttrList<CAttrResident>> list(new CAttr_AttrList<CAttrResident>(header, length, record));
        list->Follow(record);
        return list.release();
    }
    case kTypeFileName:
        if (!HeaderUsable(view, false) || !FileNameUsable(view))
            return nullptr;
        return new CAttr_FileName(header, length, record);
    case kTypeVolumeName:
        return MakeResident<CAttr_VolName>(view, header, length, record, 0);
    case kTypeVolumeInformation:
        return MakeResident<CAttr_VolInfo>(view, header, length, record, kVolInfoMinSize);
    case kTypeData:
        return MakeEither<CAttr_Data>(view, header, length, record);
    case kTypeIndexRoot:
        return MakeResident<CAttr_IndexRoot>(view, header, length, record, kRootMinSize);
    case kTypeIndexAllocation:
        if (!HeaderUsable(view, true))
            return nullptr;
        return new CAttr_IndexAlloc(header, length, record);
    case kTypeBitmap:
        return MakeEither<CAttr_Bitmap>(view, header, length, record);
    default:
        return MakeEither<CAttr_Plain>(view, header, length, record);
    }
}
