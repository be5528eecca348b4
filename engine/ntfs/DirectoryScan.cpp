#include "engine/ntfs/DirectoryScan.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/DirectoryIndex.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/FileTree.h"
#include "engine/ntfs/IndexEntry.h"
#include "engine/ntfs/MemberChecks.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/ScanMessages.h"
#include "process/Log.h"

using namespace ntfs;

int32_t totalfiles = 0;
int32_t totaldirectories = 0;

namespace {

const char16_t kSystemVolumeInformation[] = u"System Volume Information";
const uint64_t kFourGiB = uint64_t{1} << 32;
// Deeper than any real volume; a directory that contains one of its own
// ancestors (a damaged index) would otherwise recurse without end.
const size_t kMaxDirectoryDepth = 256;

// The records of the directories being scanned, root first.
std::vector<uint64_t> g_openDirectories;
// Every directory record entered in this scan. NTFS has no hard links to
// directories: a second way in is damage, and following each would walk the
// same subtree again for every path to it (exponentially many).
std::unordered_set<uint64_t> g_enteredDirectories;

class OpenDirectory {
public:
    explicit OpenDirectory(uint64_t recordNumber) { g_openDirectories.push_back(recordNumber); }
    ~OpenDirectory() { g_openDirectories.pop_back(); }
};

bool IsOpenDirectory(uint64_t recordNumber) {
    for (uint64_t open : g_openDirectories) {
        if (open == recordNumber)
            return true;
    }
    return false;
}

CAttr_FileName* FindWin32OrDosName(const CFileRecord& record) {
    if (CAttr_FileName* name = record.FindFileName(kNameSpaceWin32AndDos))
        return name;
    if (CAttr_FileName* name = record.FindFileName(kNameSpaceDos))
        return name;
    return record.FindFileName(kNameSpaceWin32);
}

bool KeyIs(const CIndexEntry& entry, const char16_t* name) {
    int length = 0;
    while (name[length])
        ++length;
    if (entry.StoredNameLength() != length)
        return false;
    for (int i = 0; i < length; ++i) {
        if (Le16(entry.fileName + kFnName + 2 * i) != name[i])
            return false;
    }
    return true;
}

// Name buffers live in these helpers, not in the frames of the recursion.
std::wstring KeyName(const CIndexEntry& entry) {
    wchar_t name[256];
    return entry.CopyName(name) ? std::wstring(name) : std::wstring();
}

std::wstring LongName(const CFileRecord& record) {
    wchar_t name[260];
    return record.CopyLongName(name) ? std::wstring(name) : std::wstring();
}

// The name of the record's first $FILE_NAME, whatever its name space.
std::wstring AnyName(const CFileRecord& record) {
    wchar_t name[256];
    const CAttr_FileName* first = static_cast<const CAttr_FileName*>(record.FirstAttribute(kSlotFileName));
    return first && first->CopyName(name) ? std::wstring(name) : std::wstring();
}

[[noreturn]] void Refuse(const wchar_t* format, const std::wstring& name) {
    throw SimpleException(FormatW(format, name.c_str()), SimpleException::kUserMessage);
}

// The unnamed $DATA of a file must be described cluster for cluster: runs
// from VCN 0 on, without gaps, far enough for its data size. Anything less
// leaves data outside the chain the FAT32 side builds, free to be overwritten.
bool RunsCoverData(const CAttrNonResident& data, uint32_t clusterSize) {
    if (!data.runsValid)
        return false;
    uint64_t nextVcn = 0;
    for (const CSList<tagDataRun_Entry>::Node* node = data.runs.head; node; node = node->next) {
        if (node->item->vcnFirst != nextVcn)
            return false;
        nextVcn = node->item->vcnLast + 1;
    }
    uint64_t coveredBytes;
    if (!MulU64(nextVcn, clusterSize, &coveredBytes))
        coveredBytes = ~uint64_t{0};
    return coveredBytes >= data.DataSize();
}

bool HasEncryptedData(const CFileRecord& record) {
    const CAttrBase* data = record.UnnamedData();
    return data && (data->View().U16(kAttrFlags) & kAttrFlagEncrypted) != 0;
}

void ScanEntries(FILE_ITEM* parent, FILE_ITEM** last, CSList<CIndexEntry>& entries, CNTFSVolume* volume,
                 FileTree& tree, const ScanOptions& options);

class ScanVisitor : public IIndexVisitor {
public:
    ScanVisitor(CFileRecord* directory, CNTFSVolume* volume, FileTree& tree, FILE_ITEM* item,
                const ScanOptions& options)
        : directory_(directory), volume_(volume), tree_(tree), item_(item), last_(nullptr), options_(options) {}

    void VisitEntries(CSList<CIndexEntry>& entries) override {
        ScanEntries(item_, &last_, entries, volume_, tree_, options_);
    }
    void IndexDamaged(uint64_t) override {
        LogWarningA("%I64d File Record has a damaged index.", directory_->number);
        Refuse(kDamagedIndexMessage, LongName(*directory_));
    }

private:
    CFileRecord* directory_;
    CNTFSVolume* volume_;
    FileTree& tree_;
    FILE_ITEM* item_;
    FILE_ITEM* last_;
    const ScanOptions& options_;
};

// Handles one list of index entries; last is the directory's last child so far.
void ScanEntries(FILE_ITEM* parent, FILE_ITEM** last, CSList<CIndexEntry>& entries, CNTFSVolume* volume,
                 FileTree& tree, const ScanOptions& options) {
    // A file's record, once summarized, is loaded again for the next member:
    // records and their buffers are allocated per directory, not per file.
    std::unique_ptr<CFileRecord> spare;
    for (CSList<CIndexEntry>::Node* node = entries.head; node; node = node->next) {
        CIndexEntry* entry = node->item;
        const uint64_t recordNumber = entry->RecordNumber();
        if (recordNumber < kFirstUserRecord)
            continue;
        // Each member with a Win32 and a separate DOS name is met twice; it
        // is taken through its Win32 entry.
        if (!entry->fileName || entry->StoredNameLength() == 0 || entry->NameSpace() == kNameSpaceDos)
            continue;
        if (KeyIs(*entry, kSystemVolumeInformation) &&
            (entry->Flags() & (kFileAttrHidden | kFileAttrSystem)))
            continue;

        std::unique_ptr<CFileRecord> record(spare ? spare.release() : new CFileRecord(volume));
        if (!record->Load(recordNumber)) {
            LogWarningA("can't parse a file record %I64d", recordNumber);
            Refuse(kUnreadableRecordMessage, KeyName(*entry));
        }
        // An entry for a record that was freed or reused since is not a member.
        if (!record->IsInUse() || record->SequenceNumber() != entry->SequenceNumber()) {
            LogInfoA("%I64d File Record does not match its index entry, skipped.", recordNumber);
            continue;
        }
        record->attrMask = kMaskScannedRecord;
        // A record that does not parse may lack its names only because the
        // walk stopped early: it is damaged, not a POSIX-only name.
        if (!record->ParseAttributes()) {
            LogWarningA("%I64d File Record parse failed.", recordNumber);
            Refuse(kDamagedRecordMessage, KeyName(*entry));
        }
        // Before the names: a damaged extension record may hold them.
        CheckMember(*record, *entry);
        // A member named only in the POSIX name space (case-sensitive, any
        // character but '/' and NUL) has no name Windows vouches for.
        if (!FindWin32OrDosName(*record) &&
            !(options.posixOnlyNames && record->FindFileName(kNameSpacePosix))) {
            const std::wstring name = AnyName(*record);
            LogWarningW(L"there is not Win or Dos NameAttr in %I64d File Record '%s'", recordNumber,
                        name.c_str());
            Refuse(kPosixNameMessage, name);
        }

        FILE_ITEM* linked = tree.NewItem();
        if (*last)
            (*last)->nextSibling = linked;
        if (!parent->firstChild)
            parent->firstChild = linked;
        *last = linked;
        CFileRecord* member = record.get();

        const bool keyIsDirectory = (entry->Flags() & kFileAttrDirectory) != 0;
        // Compressed and sparse files are converted; encrypted ones are not:
        // without the user's key their clusters hold nothing FAT32 can use.
        if (!member->IsDirectory() && (member->IsEncrypted() || HasEncryptedData(*member))) {
            const std::wstring message = FormatW(kEncryptedMessage, LongName(*member).c_str());
            LogErrorW(L"%s", message.c_str());
            throw SimpleException(message, SimpleException::kUserMessage);
        }
        // The index and the record must agree on what the member is: the
        // scan follows the one, the FAT32 directory writer the other.
        if (member->IsDirectory() != keyIsDirectory) {
            LogWarningA("%I64d File Record parse failed.", recordNumber);
            Refuse(kDamagedRecordMessage, KeyName(*entry));
        }
        CheckRunLength(member);
        CAttrBase* data = member->UnnamedData();
        if (!keyIsDirectory && data && data->IsNonResident()) {
            const CAttrNonResident& runs = *static_cast<CAttrNonResident*>(data);
            if (!RunsCoverData(runs, volume->clusterSize)) {
                LogWarningA("%I64d File Record parse failed.", recordNumber);
                Refuse(kDamagedRecordMessage, KeyName(*entry));
            }
        }
        if (!keyIsDirectory && data && data->DataSize() >= kFourGiB)
            Refuse(kSizeMessage, LongName(*member));
        // The tree keeps the summary; the record goes at the end of this
        // step (a directory's once its members are scanned).
        SummarizeRecord(record, linked, tree, entry);
        if (keyIsDirectory) {
            ScanDirectory(member, volume, tree, linked, options);
            ++totaldirectories;
        } else {
            ++totalfiles;
            spare = std::move(record);  // null when the tree took it
        }
    }
}

}  // namespace

void ScanDirectory(CFileRecord* directory, CNTFSVolume* volume, FileTree& tree, FILE_ITEM* item,
                   const ScanOptions& options) {
    if (g_openDirectories.empty())
        g_enteredDirectories.clear();  // the root: a new scan
    if (IsOpenDirectory(directory->number) || g_openDirectories.size() >= kMaxDirectoryDepth) {
        LogWarningA("%I64d File Record is nested too deeply.", directory->number);
        Refuse(kDirectoryLoopMessage, LongName(*directory));
    }
    if (!g_enteredDirectories.insert(directory->number).second) {
        LogWarningA("%I64d File Record is a directory listed in more than one place.", directory->number);
        Refuse(kDirectoryTwiceMessage, LongName(*directory));
    }
    OpenDirectory open(directory->number);
    ScanVisitor visitor(directory, volume, tree, item, options);
    EnumerateDirectory(*directory, visitor);
}

void CheckRunLength(CFileRecord* record) {
    CAttrBase* attribute = record->UnnamedData();
    if (!attribute)
        attribute = record->FirstAttribute(kSlotIndexAllocation);
    if (!attribute || !attribute->IsNonResident())
        return;
    const CAttrNonResident* stream = static_cast<CAttrNonResident*>(attribute);
    // Saturating: damaged lengths must not wrap to a small, plausible size.
    uint64_t clusters = 0;
    for (const CSList<tagDataRun_Entry>::Node* node = stream->runs.head; node; node = node->next)
        if (!AddU64(clusters, node->item->runLength, &clusters))
            clusters = ~uint64_t{0};
    uint64_t runBytes;
    if (!MulU64(clusters, record->volume->clusterSize, &runBytes))
        runBytes = ~uint64_t{0};
    const uint64_t dataSize = stream->DataSize();
    if (runBytes < dataSize)
        LogInfoA("%I64d FR actual data run size %I64d < file size %I64d", record->number, runBytes, dataSize);
}
