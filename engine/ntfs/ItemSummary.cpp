#include "engine/ntfs/ItemSummary.h"

#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/CompressedStream.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/FileTree.h"
#include "engine/ntfs/MemberChecks.h"

using namespace ntfs;

namespace {

// The DOS name that pairs with the item's link: only a Win32 link has one,
// the DOS $FILE_NAME of the record in the same directory. Empty otherwise
// (a name that is both, a POSIX link, or no DOS name there).
std::wstring_view LinkDosName(const CFileRecord& record, const FILE_ITEM& item, uint64_t linkParent,
                              FileTree& tree) {
    if (item.linkNameSpace != kNameSpaceWin32)
        return std::wstring_view();
    const CSList<CAttrBase>& names = record.attrLists[kSlotFileName];
    for (const CSList<CAttrBase>::Node* node = names.head; node; node = node->next) {
        const CAttr_FileName* name = static_cast<const CAttr_FileName*>(node->item);
        if (name->NameSpace() == kNameSpaceDos && name->ParentRecord() == linkParent)
            return tree.CopyName(*name);
    }
    return std::wstring_view();
}

void SummarizeData(std::unique_ptr<CFileRecord>& record, FileData* data, FileTree& tree) {
    CAttrBase* attribute = record->UnnamedData();
    if (!attribute)
        return;
    data->size = attribute->DataSize();
    data->validLength = ValidDataLength(*record);
    if (!attribute->IsNonResident()) {
        const CAttrResident& resident = *static_cast<CAttrResident*>(attribute);
        data->kind = FileData::kResident;
        data->bytes = tree.CopyBytes(resident.value, resident.valueLength);
        return;
    }
    data->kind = FileData::kNonResident;
    CAttrNonResident* stream = static_cast<CAttrNonResident*>(attribute);
    if (IsCompressedStream(*stream)) {
        // The record keeps the runs; the array only has room for the chain.
        data->compressedStream = stream;
        data->runs = tree.RoomForRuns(0);
        tree.KeepRecord(std::move(record));
        return;
    }
    data->runs = tree.CopyRuns(stream->runs);
}

}  // namespace

void SummarizeRecord(std::unique_ptr<CFileRecord>& record, FILE_ITEM* item, FileTree& tree, uint64_t linkParent) {
    item->number = record->number;
    item->isDirectory = record->IsDirectory();
    if (const CAttr_StdInfo* info =
            static_cast<const CAttr_StdInfo*>(record->FirstAttribute(kSlotStandardInformation))) {
        item->fileAttributes = info->FileAttributes();
        item->creationTime = info->CreationTime();
        item->modificationTime = info->ModificationTime();
        item->accessTime = info->AccessTime();
    }
    item->linkDosName = LinkDosName(*record, *item, linkParent, tree);
    if (!item->isDirectory)
        SummarizeData(record, &item->data, tree);
}
