#include "engine/convert/ntfs_to_fat32/WriteDirectory.h"

#include <algorithm>
#include <cstring>

#include "common/Utf.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/DataRecipes.h"
#include "engine/convert/ntfs_to_fat32/DirClusters.h"
#include "engine/convert/ntfs_to_fat32/EntrySet.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/convert/ntfs_to_fat32/Relocation.h"
#include "engine/convert/ntfs_to_fat32/UndoEntry.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/write/WriteJournal.h"
#include "process/Log.h"

using namespace fat32;

namespace {

const uint64_t kRootDirectoryRecord = 5;

bool IsRoot(const FILE_ITEM& directory) { return directory.number == kRootDirectoryRecord; }

// A first cluster that planning did not give the file (data still in the
// system area) would make its entry point at someone else's clusters.
[[noreturn]] void PlanningFault(const FILE_ITEM& item) {
    LogErrorW(L"'%s' has no planned first cluster.", Utf16ToWide(item.LinkName()).c_str());
    ThrowWriteFault(FormatW(L"the file '%s' has no place in the FAT32 data area", Utf16ToWide(item.LinkName()).c_str()));
}

// First cluster and size of a file's entry.
void FileChain(const FILE_ITEM& item, const NFat& fat, uint32_t* first, uint32_t* size) {
    *first = 0;
    *size = 0;
    const FileData& data = item.data;
    if (data.kind == FileData::kNone)
        return;  // no unnamed data: an empty file
    *size = static_cast<uint32_t>(data.size);
    if (data.kind == FileData::kResident) {
        *first = data.residentFirstCluster;
        return;
    }
    if (data.runs.empty())
        return;
    const int64_t n = fat.FatNumber(data.runs.entries[0].runLcn);
    if (n < 0 || !fat.IsDataCluster(static_cast<uint64_t>(n)))
        PlanningFault(item);
    *first = static_cast<uint32_t>(n);
}

}  // namespace

// One directory's bytes, a cluster at a time: its leading entries, every
// item's entry set, the end marker. Only what does not fill a cluster yet
// is held.
class DirectoryRecipes::Stream {
public:
    Stream(NFat& fat, const char* label, const Directory& directory)
        : fat_(fat), label_(label), directory_(directory), child_(directory.item->firstChild) {}

    // The next cluster, zeros after the directory's last entry; false when
    // the directory has no more.
    bool Next(uint8_t* cluster) {
        const uint32_t clusterBytes = fat_.BytesPerCluster();
        while (pending_.size() - at_ < clusterBytes && !done_)
            Produce();
        const size_t take = std::min<size_t>(clusterBytes, pending_.size() - at_);
        if (take == 0)
            return false;
        std::memcpy(cluster, pending_.data() + at_, take);
        std::memset(cluster + take, 0, clusterBytes - take);
        at_ += take;
        if (at_ == pending_.size()) {
            pending_.clear();
            at_ = 0;
        }
        return true;
    }

private:
    void Append(const uint8_t* bytes, size_t count) { pending_.insert(pending_.end(), bytes, bytes + count); }

    void Produce() {
        FILE_ITEM& item = *directory_.item;
        if (!headDone_) {
            headDone_ = true;
            if (IsRoot(item)) {
                if (label_) {
                    uint8_t entry[kDirEntrySize];
                    MakeVolumeLabelEntry(label_, item, entry);
                    Append(entry, sizeof entry);
                }
                if (fat_.undoEntry.wanted) {
                    const std::vector<uint8_t> set = MakeUndoEntrySet(item, fat_.undoEntry);
                    Append(set.data(), set.size());
                }
            } else {
                uint8_t dots[2 * kDirEntrySize];
                MakeDotEntries(directory_.first, item, directory_.parent, dots);
                Append(dots, sizeof dots);
            }
            return;
        }
        if (!child_) {
            const uint8_t endMarker[kDirEntrySize] = {};
            Append(endMarker, sizeof endMarker);
            done_ = true;
            return;
        }
        uint32_t first = 0, size = 0;
        if (child_->isDirectory)
            first = directory_.subdirectoryFirsts.at(subdirectory_++);
        else
            FileChain(*child_, fat_, &first, &size);
        const std::vector<uint8_t> set = MakeEntrySet(*child_, first, size);
        Append(set.data(), set.size());
        child_ = child_->nextSibling;
    }

    NFat& fat_;
    const char* label_;
    const Directory& directory_;
    const FILE_ITEM* child_;
    size_t subdirectory_ = 0;
    bool headDone_ = false;
    bool done_ = false;
    std::vector<uint8_t> pending_;
    size_t at_ = 0;
};

DirectoryRecipes::DirectoryRecipes(NFat& fat, const char* label) : fat_(fat), label_(label) {}

DirectoryRecipes::~DirectoryRecipes() {}

uint32_t DirectoryRecipes::Record(FILE_ITEM* directory, const FILE_ITEM* parent) {
    // The names planning gave decide the size, as they did in the plan.
    const uint32_t extra = IsRoot(*directory) && fat_.undoEntry.wanted ? kUndoEntryBytes : 0;
    const uint32_t clusters = static_cast<uint32_t>(DirectoryClusters(directory, fat_.BytesPerCluster(), extra));
    const uint32_t first = fat_.AllocClusters(clusters);
    const size_t number = directories_.size();
    directories_.push_back(Directory{directory, parent, first, {}});
    for (FILE_ITEM* item = directory->firstChild; item; item = item->nextSibling) {
        if (!item->isDirectory)
            continue;
        item->parentFirstCluster = first;
        const uint32_t itemFirst = Record(item, directory);
        directories_[number].subdirectoryFirsts.push_back(itemFirst);
    }
    // The entries are made once here, to find a fault in them before the
    // first write and to count the clusters they fill; with recipes they are
    // made again for the writes.
    std::vector<uint8_t> bytes(fat_.BytesPerCluster());
    Stream stream(fat_, label_, directories_[number]);
    uint32_t cluster = first;
    for (uint32_t index = 0; stream.Next(bytes.data()); ++index) {
        if (!fat_.IsDataCluster(cluster))
            ThrowWriteFault(L"a folder's entries came out longer than its chain");  // before any write
        if (fat_.journal && fat_.recipes)
            fat_.journal->RecordRecipe(cluster, fat_.recipes->DirectoryRecipe(static_cast<uint32_t>(number), index),
                                       fat_.BytesPerCluster());
        else
            fat_.WriteCluster(cluster, bytes.data());  // throws for a cluster outside the data area
        cluster = fat_.fat[cluster];
    }
    return first;
}

// Made while the volume is written: a fault stops the writes with what the
// volume then is (MakeFailure).
[[noreturn]] void DirectoryRecipes::MakeFault(const wchar_t* what) {
    LogErrorW(L"folder entries: %s", what);
    throw MakeFailure{std::wstring(L"The conversion stopped because of an internal error: ") + what, false};
}

void DirectoryRecipes::Make(uint32_t directory, uint32_t index, uint8_t* out) {
    if (directory >= directories_.size())
        MakeFault(L"a folder's cluster was asked for that no folder has");
    if (!cursor_ || cursorDirectory_ != directory || index < cursorNext_) {
        cursor_.reset(new Stream(fat_, label_, directories_[directory]));
        cursorDirectory_ = directory;
        cursorNext_ = 0;
    }
    for (; cursorNext_ <= index; ++cursorNext_)
        if (!cursor_->Next(out))
            MakeFault(L"a folder's entries came out shorter than when it was laid out");
}
