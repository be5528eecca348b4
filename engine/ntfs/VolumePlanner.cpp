#include <algorithm>

#include "common/SimpleException.h"
#include "engine/ntfs/FileNameValue.h"
#include "engine/ntfs/RecordBuilder.h"
#include "engine/ntfs/UpCase.h"
#include "engine/ntfs/VolumePlanner.h"
#include "engine/ntfs/WriteLayout.h"

using namespace ntfs;

namespace {

const uint32_t kMaxNameUnits = 255;
const uint32_t kMaxDosNameUnits = 12;
const uint32_t kMaxLabelUnits = 32;
const uint32_t kMinClusterBytes = 512;
const uint32_t kMaxWriterClusterBytes = 64 * 1024;
// NTFS keeps records below 2^32 in its 3.1 headers.
const uint64_t kMaxRecords = uint64_t{1} << 32;

bool PowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

void CheckGeometry(const WriteGeometry& g) {
    if (g.bytesPerSector != 512 && g.bytesPerSector != 4096)
        Refuse(L"The sector size must be 512 or 4096 bytes.");
    if (!PowerOfTwo(g.bytesPerCluster) || g.bytesPerCluster < kMinClusterBytes ||
        g.bytesPerCluster > kMaxWriterClusterBytes || g.bytesPerCluster < g.bytesPerSector)
        Refuse(L"The cluster size must be a power of two from one sector to 64 KiB.");
    if (g.label.size() > kMaxLabelUnits)
        Refuse(L"The volume label is longer than 32 characters.");
    uint64_t clusters = 0;
    if (!NtfsVolumeClusters(g, &clusters) || clusters < 64)
        Refuse(L"The volume is too small for NTFS.");
}

bool ValidName(const std::u16string& name, uint32_t maxUnits) {
    if (name.empty() || name.size() > maxUnits)
        return false;
    for (char16_t c : name)
        if (c < 0x20 || c == u'"' || c == u'*' || c == u'/' || c == u':' || c == u'<' || c == u'>' ||
            c == u'?' || c == u'\\' || c == u'|')
            return false;
    return !(name == u"." || name == u"..");
}

// A DOS name: up to eight characters, optionally a dot and up to three
// more, none of them a lower-case letter, a blank or one DOS forbids.
bool ValidShortName(const std::u16string& name) {
    if (!ValidName(name, kMaxDosNameUnits))
        return false;
    const size_t dot = name.find(u'.');
    const size_t base = dot == std::u16string::npos ? name.size() : dot;
    if (base == 0 || base > 8 || (dot != std::u16string::npos && (name.size() - dot - 1 > 3 ||
                                                                  name.find(u'.', dot + 1) != std::u16string::npos)))
        return false;
    for (char16_t c : name)
        if ((c >= u'a' && c <= u'z') || c == u' ' || c == u'+' || c == u',' || c == u';' || c == u'=' ||
            c == u'[' || c == u']')
            return false;
    return true;
}

std::u16string UpperCased(std::u16string name, const std::vector<uint16_t>& upcase) {
    for (char16_t& c : name)
        c = upcase[c];
    return name;
}

void CheckItem(const PlannerState& state, const WriteItem& item) {
    if (!ValidName(item.name, kMaxNameUnits))
        Refuse(L"A name is empty, too long or holds a character NTFS does not allow.");
    // One name for both name spaces may keep the Win32 name's letter case:
    // it is the DOS name upper-cased.
    if ((!item.dosName.empty() && !ValidShortName(item.dosName)) ||
        (item.dosName.empty() && item.nameIsDos && !ValidShortName(UpperCased(item.name, state.upcase))))
        Refuse(L"A short name is not a valid DOS 8.3 name.");
    // A short name that only repeats the long one would be a second index
    // entry with the same key: such an item has one name.
    if (!item.dosName.empty() && SameFileName(item.name, item.dosName, state.upcase))
        Refuse(L"A short name repeats its long name; give the item one name instead.");
    if (item.isDirectory) {
        if (item.size != 0 || !item.runs.empty() || item.resident)
            Refuse(L"A folder was given data.");
        return;
    }
    if (!item.children.empty())
        Refuse(L"A file was given children.");
    if (item.size > state.clusters.clusterCount() * state.clusterBytes)
        Refuse(L"A file is larger than the volume.");
    if (item.resident) {
        if (!item.runs.empty() || item.size != item.residentData.size())
            Refuse(L"A resident file was given clusters or a size other than its data's.");
        return;
    }
    uint64_t clusters = 0;
    for (const ClusterRun& run : item.runs)
        if (run.count == 0 || !AddU64(clusters, run.count, &clusters))
            Refuse(L"A file has a run of no clusters.");
    if (clusters != state.ClustersFor(item.size))
        Refuse(L"A file's runs do not cover exactly the clusters its size needs.");
}

// Checks every child of a folder, then that no two of their names collide.
void CheckChildren(const PlannerState& state, const WriteItem& folder) {
    std::vector<const std::u16string*> names;
    for (const WriteItem& child : folder.children) {
        CheckItem(state, child);
        names.push_back(&child.name);
        if (!child.dosName.empty())
            names.push_back(&child.dosName);
    }
    const std::vector<uint16_t>& upcase = state.upcase;
    std::sort(names.begin(), names.end(), [&upcase](const std::u16string* a, const std::u16string* b) {
        return CompareFileNames(*a, *b, upcase) < 0;
    });
    for (size_t i = 1; i < names.size(); ++i)
        if (SameFileName(*names[i - 1], *names[i], upcase))
            Refuse(L"Two names in one folder differ only in letter case.");
}

// Pre-order: every folder before what it holds; records follow that order.
void NumberItems(PlannerState& state) {
    std::vector<std::pair<const WriteItem*, size_t>> stack;
    state.items.push_back({&state.input->root, kRecordRoot, kRecordRoot, {}, 0});
    CheckChildren(state, state.input->root);
    for (auto it = state.input->root.children.rbegin(); it != state.input->root.children.rend(); ++it)
        stack.push_back({&*it, 0});
    uint64_t next = kFirstItemRecord;
    while (!stack.empty()) {
        const WriteItem* item = stack.back().first;
        const size_t parent = stack.back().second;
        stack.pop_back();
        CheckChildren(state, *item);
        ItemPlan plan{item, next++, state.items[parent].record, {}, parent};
        for (uint64_t e = ExtensionRecordsNeeded(state, *item); e > 0; --e)
            plan.extensionRecords.push_back(next++);
        if (next >= kMaxRecords)
            Refuse(L"The volume holds more files than NTFS records can number.");
        const size_t index = state.items.size();
        state.items.push_back(std::move(plan));
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
            stack.push_back({&*it, index});
    }
    state.mftRecords = next;
}

void TakeInputClusters(PlannerState& state) {
    // File data may not share clusters; the in-use list may repeat them.
    for (const ItemPlan& plan : state.items)
        for (const ClusterRun& run : plan.item->runs)
            if (!state.clusters.Take(run))
                Refuse(L"A file's clusters lie outside the volume or are used twice.");
    for (const ClusterRun& run : state.input->inUse) {
        if (run.lcn >= state.clusters.clusterCount() || run.count > state.clusters.clusterCount() - run.lcn)
            Refuse(L"The clusters in use reach past the volume's end.");
        for (uint64_t c = run.lcn; c < run.lcn + run.count; ++c)
            if (!state.clusters.IsUsed(c))
                state.clusters.Take({c, 1});
    }
    for (const ClusterRun& run : state.input->keepOff)
        if (!state.clusters.Take(run))
            Refuse(L"The clusters to keep off lie outside the volume or are in use.");
}

}  // namespace

void Refuse(const std::wstring& sentence) { throw SimpleException(sentence, SimpleException::kUserMessage); }

uint64_t FileReference(uint64_t record, uint16_t sequence) { return record | (uint64_t{sequence} << 48); }

uint16_t SequenceOf(uint64_t record) {
    // NTFS's own files carry their record number as sequence number ($MFT 1).
    return record > 0 && record < kFirstUserRecord ? static_cast<uint16_t>(record) : 1;
}

void PlannerState::StoreRecord(uint64_t record, const std::vector<uint8_t>& bytes) {
    plan.mft.Store(record, bytes);
}

IndexShape PlannerState::DirectoryShape() const {
    return {kTypeFileName, kCollationFileName, kIndexBlockSize, clusterBytes};
}

PlannedStream& PlannerState::PlaceStream(const wchar_t* name, std::vector<uint8_t> bytes, uint64_t length,
                                         uint8_t fill, uint64_t hint) {
    PlannedStream stream;
    stream.name = name;
    stream.bytes = std::move(bytes);
    stream.fill = fill;
    const uint64_t count = ClustersFor(length);
    if (count > 0) {
        stream.runs = clusters.Allocate(count, hint);
        if (stream.runs.empty())
            Refuse(L"There is not enough free space for the NTFS metadata.");
    }
    plan.metadataClusters += count;
    plan.streams.push_back(std::move(stream));
    return plan.streams.back();
}

NtfsVolumePlan PlanNtfsVolume(const WriteInput& input) {
    CheckGeometry(input.geometry);
    const WriteGeometry& g = input.geometry;
    uint64_t clusterCount = 0;
    NtfsVolumeClusters(g, &clusterCount);  // checked above
    PlannerState state(clusterCount);
    state.input = &input;
    state.clusterBytes = g.bytesPerCluster;
    // 4096-byte sectors get records of one sector, as Windows makes them.
    state.recordSize = g.bytesPerSector > 1024 ? g.bytesPerSector : 1024;
    state.upcase = BuildUpCaseTable();
    state.plan.geometry = g;
    state.plan.clusterCount = clusterCount;
    state.plan.recordSize = state.recordSize;

    NumberItems(state);
    TakeInputClusters(state);
    state.plan.freeClustersBefore = state.clusters.freeClusters();
    // Whole clusters of records, never fewer than NTFS's reserved ones.
    const uint64_t perCluster = state.clusterBytes > state.recordSize ? state.clusterBytes / state.recordSize : 1;
    state.mftRecords = (std::max(state.mftRecords, kFirstItemRecord) + perCluster - 1) / perCluster * perCluster;
    state.plan.mftRecords = state.mftRecords;
    state.plan.mft.Reset(state.mftRecords, state.recordSize);

    BuildSystemFiles(state);
    // Children before their folders: each folder's index needs their entries.
    std::vector<std::vector<DirEntry>> childEntries(state.items.size());
    for (size_t i = state.items.size(); i-- > 1;) {
        const ItemPlan& plan = state.items[i];
        // Handed over, not copied: a folder's entries are its largest part.
        BuildItemRecords(state, plan, std::move(childEntries[i]));
        std::vector<DirEntry>().swap(childEntries[i]);
        for (DirEntry& entry : ItemIndexEntries(state, plan))
            childEntries[plan.parentIndex].push_back(std::move(entry));
    }
    BuildRootAndExtend(state, std::move(childEntries[0]));
    return std::move(state.plan);
}
