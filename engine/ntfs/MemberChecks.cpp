#include "engine/ntfs/MemberChecks.h"

#include <string>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/ntfs/AttrBase.h"
#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/CompressedStream.h"
#include "engine/ntfs/FileName.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/ScanMessages.h"
#include "process/Log.h"

using namespace ntfs;

int32_t droppedStreams = 0;

namespace {

// Reparse tags whose data is a link to somewhere else.
const uint32_t kTagMountPoint = 0xA0000003;  // junctions and volume mount points
const uint32_t kTagSymlink = 0xA000000C;
const uint32_t kTagLinuxSymlink = 0xA000001D;

// The member's name as its index entry holds it, made only when a refusal or
// a log line needs it: nearly every member passes without either.
class MemberName {
public:
    explicit MemberName(const CFileName& key) : key_(key) {}
    const wchar_t* c_str() const {
        if (!made_) {
            wchar_t text[256];
            if (key_.CopyName(text))
                text_ = text;
            made_ = true;
        }
        return text_.c_str();
    }

private:
    const CFileName& key_;
    mutable std::wstring text_;
    mutable bool made_ = false;
};

[[noreturn]] void RefuseDamaged(const CFileRecord& record, const MemberName& name, const char* why) {
    LogWarningA("%I64d File Record %s.", record.number, why);
    throw SimpleException(FormatW(kDamagedRecordMessage, name.c_str()), SimpleException::kUserMessage);
}

// The tag of the record's $REPARSE_POINT (its first four bytes), 0 when it
// has none or it cannot be read.
uint32_t ReparseTag(const CFileRecord& record) {
    CAttrBase* reparse = record.FirstAttribute(kSlotReparsePoint);
    uint8_t tag[4] = {0, 0, 0, 0};
    uint32_t delivered = 0;
    const uint64_t offset = 0;
    if (!reparse || !reparse->ReadBytes(&offset, tag, sizeof tag, &delivered) || delivered != sizeof tag)
        return 0;
    return Le32(tag);
}

void RefuseReparsePoint(const CFileRecord& record, const MemberName& name) {
    const uint32_t tag = ReparseTag(record);
    LogWarningW(L"'%s' is a reparse point, tag 0x%08X.", name.c_str(), tag);
    // A reparse point's $DATA, if any, is not what Windows reads through it:
    // a symbolic link would become an empty file, a junction an empty folder.
    if (tag == kTagSymlink || tag == kTagMountPoint || tag == kTagLinuxSymlink)
        throw SimpleException(FormatW(kLinkMessage, name.c_str()), SimpleException::kUserMessage);
    throw SimpleException(FormatW(kReparsePointMessage, name.c_str(), tag), SimpleException::kUserMessage);
}

void CheckValidLength(const CFileRecord& record, const MemberName& name) {
    CAttrBase* data = record.UnnamedData();
    if (!data || !data->IsNonResident())
        return;
    const CAttrNonResident& stream = *static_cast<CAttrNonResident*>(data);
    // Only the extent that starts the stream carries the sizes.
    if (stream.FirstVcn() != 0 || !stream.View().Fits(kAttrInitializedSize, 8))
        RefuseDamaged(record, name, "has no sizes for its data");
    if (stream.View().U64(kAttrInitializedSize) > stream.DataSize())
        RefuseDamaged(record, name, "has a valid data length beyond its data size");
}

// Compressed data is read back in units of the size the header gives; NTFS
// writes only one size, and any other would size the reader from disk bytes.
void CheckCompressionUnit(const CFileRecord& record, const MemberName& name) {
    CAttrBase* data = record.UnnamedData();
    if (!data || !data->IsNonResident())
        return;
    const CAttrNonResident& stream = *static_cast<CAttrNonResident*>(data);
    if (IsCompressedStream(stream) && CompressionUnitClusters(stream) == 0)
        RefuseDamaged(record, name, "has compressed data in units of a size NTFS does not use");
}

void LogNamedStreams(const CFileRecord& record, const MemberName& name) {
    for (const CSList<CAttrBase>::Node* node = record.attrLists[kSlotData].head; node; node = node->next) {
        const CAttrBase& stream = *node->item;
        if (stream.NameLength() == 0 || !stream.Name())
            continue;
        std::wstring streamName;
        for (uint8_t i = 0; i < stream.NameLength(); ++i)
            streamName.push_back(static_cast<wchar_t>(Le16(stream.Name() + 2 * i)));
        const uint64_t size = stream.DataSize();
        LogWarningW(L"'%s' has a named stream '%s' of %I64d bytes; FAT32 cannot hold it and it is left out.",
                    name.c_str(), streamName.c_str(), size);
        ++droppedStreams;
    }
}

}  // namespace

void CheckMember(const CFileRecord& record, const CFileName& key) {
    const MemberName name(key);
    const CAttr_StdInfo* info =
        static_cast<const CAttr_StdInfo*>(record.FirstAttribute(kSlotStandardInformation));
    if (!info)
        RefuseDamaged(record, name, "has no standard information");
    if ((info->FileAttributes() & kFileAttrReparsePoint) || record.FirstAttribute(kSlotReparsePoint))
        RefuseReparsePoint(record, name);
    if (record.extensionUnreadable)
        RefuseDamaged(record, name, "names an extension record that cannot be read");
    CheckValidLength(record, name);
    CheckCompressionUnit(record, name);
    LogNamedStreams(record, name);
}

uint64_t ValidDataLength(const CFileRecord& record) {
    CAttrBase* data = record.UnnamedData();
    if (!data)
        return 0;
    const uint64_t size = data->DataSize();
    if (!data->IsNonResident())
        return size;
    const uint64_t valid = data->View().U64(kAttrInitializedSize);
    return valid < size ? valid : size;
}
