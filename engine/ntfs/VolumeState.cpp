#include "engine/ntfs/VolumeState.h"

#include <cstring>
#include <memory>
#include <vector>

#include "common/SimpleException.h"
#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/DirectoryIndex.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/Fixup.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/ScanMessages.h"
#include "process/Log.h"

using namespace ntfs;

namespace {

const uint64_t kLogFileRecord = 2;
const uint64_t kVolumeRecord = 3;

// Restart page header and restart area of $LogFile.
const uint32_t kRestartUsaOffset = 0x04;
const uint32_t kRestartSystemPageSize = 0x10;  // u32
const uint32_t kRestartAreaOffset = 0x18;      // u16
const uint32_t kAreaCurrentLsn = 0x00;         // u64
const uint32_t kAreaClientInUseList = 0x0C;    // u16
const uint32_t kAreaFlags = 0x0E;              // u16
const uint32_t kAreaMinSize = 0x10;
const uint16_t kNoClient = 0xFFFF;
const uint16_t kVolumeIsClean = 0x0002;
const uint32_t kMinPageSize = 512;
const uint32_t kMaxPageSize = 64 * 1024;
// Both restart pages lie within the first two pages of the largest size.
const uint32_t kLogBytesRead = 2 * kMaxPageSize;

struct RestartPage {
    bool valid;
    uint64_t currentLsn;
    bool clean;
};

bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// The restart page at offset, checked and fixed up in place.
RestartPage ReadRestartPage(uint8_t* bytes, size_t size, size_t offset) {
    RestartPage page = {false, 0, false};
    ByteView view(bytes, size);
    // "CHKD": chkdsk has looked at the log; the page is still a restart page.
    if (!view.Fits(offset, kMinPageSize) ||
        (std::memcmp(bytes + offset, "RSTR", 4) != 0 && std::memcmp(bytes + offset, "CHKD", 4) != 0))
        return page;
    const uint32_t pageSize = view.U32(offset + kRestartSystemPageSize);
    if (pageSize < kMinPageSize || pageSize > kMaxPageSize || !IsPowerOfTwo(pageSize) ||
        !view.Fits(offset, pageSize) || !ApplyFixups(bytes + offset, pageSize, kRestartUsaOffset, kMinPageSize))
        return page;
    const ByteView pageView(bytes + offset, pageSize);
    const uint32_t area = pageView.U16(kRestartAreaOffset);
    if (!pageView.Fits(area, kAreaMinSize))
        return page;
    page.valid = true;
    page.currentLsn = pageView.U64(area + kAreaCurrentLsn);
    page.clean = pageView.U16(area + kAreaClientInUseList) == kNoClient ||
                 (pageView.U16(area + kAreaFlags) & kVolumeIsClean) != 0;
    return page;
}

bool AllBytesAre(const uint8_t* bytes, size_t size, uint8_t value) {
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}

std::unique_ptr<CFileRecord> LoadRecord(CNTFSVolume* volume, uint64_t number, uint32_t mask) {
    std::unique_ptr<CFileRecord> record(new CFileRecord(volume));
    record->attrMask = mask;
    if (!record->Load(number) || !record->ParseAttributes())
        return nullptr;
    return record;
}

// The first size bytes of the record's unnamed $DATA; fewer when it is shorter.
bool ReadDataHead(CFileRecord& record, size_t size, std::vector<uint8_t>* bytes) {
    CAttrBase* data = record.UnnamedData();
    if (!data)
        return false;
    const uint64_t length = data->DataSize() < size ? data->DataSize() : size;
    bytes->assign(static_cast<size_t>(length), 0);
    uint32_t delivered = 0;
    const uint64_t offset = 0;
    return data->ReadBytes(&offset, bytes->data(), static_cast<uint32_t>(length), &delivered) &&
           delivered == length;
}

void RefuseDirtyVolume(CNTFSVolume* volume) {
    std::unique_ptr<CFileRecord> record = LoadRecord(volume, kVolumeRecord, kMaskVolumeRecord);
    const CAttr_VolInfo* info =
        record ? static_cast<const CAttr_VolInfo*>(record->FirstAttribute(kSlotVolumeInformation)) : nullptr;
    if (!info || !info->ValueView().Fits(kVolInfoFlags, 2))
        return;
    if (info->ValueView().U16(kVolInfoFlags) & kVolumeIsDirty) {
        LogErrorA("The volume is marked dirty.");
        throw SimpleException(kDirtyVolumeMessage, SimpleException::kUserMessage);
    }
}

void RefuseUncleanLog(CNTFSVolume* volume) {
    std::unique_ptr<CFileRecord> record = LoadRecord(volume, kLogFileRecord, kMaskMftRecord);
    std::vector<uint8_t> bytes;
    if (!record || !ReadDataHead(*record, kLogBytesRead, &bytes) || !LogFileIsClean(bytes.data(), bytes.size())) {
        LogErrorA("$LogFile is not clean.");
        throw SimpleException(kUncleanLogMessage, SimpleException::kUserMessage);
    }
}

// Finds the root's hiberfil.sys entry, by any of its names.
class HibernationFileFinder : public IIndexVisitor {
public:
    void VisitEntries(CSList<CIndexEntry>& entries) override {
        static const char kName[] = "hiberfil.sys";
        for (CSList<CIndexEntry>::Node* node = entries.head; node; node = node->next) {
            wchar_t name[256];
            const int length = node->item->CopyName(name);
            if (length != static_cast<int>(sizeof kName - 1))
                continue;
            bool same = true;
            for (int i = 0; i < length && same; ++i) {
                const wchar_t c = name[i] >= L'A' && name[i] <= L'Z' ? name[i] - L'A' + L'a' : name[i];
                same = c == static_cast<wchar_t>(kName[i]);
            }
            if (same)
                record = node->item->RecordNumber();
        }
    }
    // A damaged root index is refused by the scan, naming it.
    void IndexDamaged(uint64_t) override {}

    uint64_t record = kNoRecord;
};

void RefuseHibernatedVolume(CNTFSVolume* volume, CFileRecord& root) {
    HibernationFileFinder finder;
    EnumerateDirectory(root, finder);
    if (finder.record == kNoRecord)
        return;
    std::unique_ptr<CFileRecord> record = LoadRecord(volume, finder.record, kMaskMftRecord);
    std::vector<uint8_t> head;
    if (!record || !record->IsInUse() || !ReadDataHead(*record, 4, &head) || head.size() < 4)
        return;
    // Windows writes "hibr" (or "HIBR") while the image is live, and "wake"
    // or zeros once it has resumed from it.
    if (std::memcmp(head.data(), "hibr", 4) == 0 || std::memcmp(head.data(), "HIBR", 4) == 0) {
        LogErrorA("hiberfil.sys holds a hibernation image.");
        throw SimpleException(kHibernatedMessage, SimpleException::kUserMessage);
    }
}

}  // namespace

bool LogFileIsClean(uint8_t* bytes, size_t size) {
    RestartPage first = ReadRestartPage(bytes, size, 0);
    // The second restart page follows the first, one system page on; when the
    // first is unreadable it may lie at any page size.
    RestartPage second = {false, 0, false};
    if (first.valid) {
        second = ReadRestartPage(bytes, size, ByteView(bytes, size).U32(kRestartSystemPageSize));
    } else {
        for (size_t offset = kMinPageSize; offset <= kMaxPageSize && !second.valid; offset *= 2)
            second = ReadRestartPage(bytes, size, offset);
    }
    if (first.valid && second.valid)
        return (second.currentLsn > first.currentLsn ? second : first).clean;
    if (first.valid || second.valid)
        return first.valid ? first.clean : second.clean;
    return AllBytesAre(bytes, size, 0xFF);
}

void RefuseUnfinishedVolume(CNTFSVolume* volume, CFileRecord& root) {
    RefuseDirtyVolume(volume);
    RefuseUncleanLog(volume);
    RefuseHibernatedVolume(volume, root);
}
