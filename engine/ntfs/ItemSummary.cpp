#include "engine/ntfs/ItemSummary.h"

#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/CompressedStream.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/FileTree.h"
#include "engine/ntfs/MemberChecks.h"

using namespace ntfs;

namespace {

// The DOS $FILE_NAME that pairs with a link: only a Win32 link has one, the
// DOS name of the record in the same directory. Null otherwise (a name that
// is both, a POSIX link, or no DOS name there).
const CAttr_FileName* LinkDosName(const CFileRecord& record, const CFileName& link) {
    if (link.NameSpace() != kNameSpaceWin32)
        return nullptr;
    const uint64_t linkParent = link.ParentRecord();
    const CSList<CAttrBase>& names = record.attrLists[kSlotFileName];
    for (const CSList<CAttrBase>::Node* node = names.head; node; node = node->next) {
        const CAttr_FileName* name = static_cast<const CAttr_FileName*>(node->item);
        if (name->NameSpace() == kNameSpaceDos && name->ParentRecord() == linkParent)
            return name;
    }
    return nullptr;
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

void SummarizeRecord(std::unique_ptr<CFileRecord>& record, FILE_ITEM* item, FileTree& tree, const CFileName* link) {
    item->number = record->number;
    item->isDirectory = record->IsDirectory();
    if (const CAttr_StdInfo* info =
            static_cast<const CAttr_StdInfo*>(record->FirstAttribute(kSlotStandardInformation))) {
        item->fileAttributes = info->FileAttributes();
        item->creationTime = info->CreationTime();
        item->modificationTime = info->ModificationTime();
        item->accessTime = info->AccessTime();
    }
    if (link) {
        item->linkNameSpace = link->NameSpace();
        tree.SetLinkNames(item, *link, LinkDosName(*record, *link));
    }
    if (!item->isDirectory)
        SummarizeData(record, &item->data, tree);
}
