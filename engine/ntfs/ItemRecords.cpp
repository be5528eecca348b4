#include "engine/ntfs/FileNameValue.h"
#include "engine/ntfs/RecordBuilder.h"
#include "engine/ntfs/RunListEncoder.h"
#include "engine/ntfs/VolumePlanner.h"
#include "engine/ntfs/WriteLayout.h"

using namespace ntfs;

namespace {

const uint32_t kListEntrySize = 0x20;  // an attribute list entry without a name
const uint32_t kListEntryNameLength = 0x06;
const uint32_t kListEntryNameOffset = 0x07;
const uint32_t kListEntryName = 0x1A;
const uint32_t kListEntryVcn = 0x08;
const uint32_t kListEntryInstance = 0x18;

struct NamedValue {
    std::u16string name;
    std::vector<uint8_t> value;
};

uint64_t DataClusters(const PlannerState& state, const WriteItem& item) {
    uint64_t clusters = 0;
    for (const ClusterRun& run : item.runs)
        clusters += run.count;
    (void)state;
    return clusters;
}

uint64_t AllocatedSize(const PlannerState& state, const WriteItem& item) {
    if (item.isDirectory)
        return 0;
    if (item.resident)
        return Align8(item.residentData.size());
    return DataClusters(state, item) * state.clusterBytes;
}

uint32_t ItemFlags(const WriteItem& item) {
    return item.dosAttributes & (kDosReadOnly | kDosHidden | kDosSystem | kDosArchive);
}

std::vector<NamedValue> ItemFileNames(const PlannerState& state, const ItemPlan& plan) {
    const WriteItem& item = *plan.item;
    FileNameFields fields;
    fields.parentReference = FileReference(plan.parentRecord, SequenceOf(plan.parentRecord));
    fields.times = item.times;
    fields.allocatedSize = AllocatedSize(state, item);
    fields.dataSize = item.isDirectory ? 0 : item.size;
    fields.flags = ItemFlags(item) | (item.isDirectory ? kFileAttrDirectory : 0);
    std::vector<NamedValue> names;
    if (!item.dosName.empty()) {
        fields.nameSpace = kNameSpaceWin32;
        names.push_back({item.name, MakeFileNameValue(fields, item.name)});
        fields.nameSpace = kNameSpaceDos;
        names.push_back({item.dosName, MakeFileNameValue(fields, item.dosName)});
    } else {
        fields.nameSpace = item.nameIsDos ? kNameSpaceWin32AndDos : kNameSpaceWin32;
        names.push_back({item.name, MakeFileNameValue(fields, item.name)});
    }
    return names;
}

uint32_t BaseRoomForData(const PlannerState& state, const std::vector<NamedValue>& names) {
    uint64_t used = RecordBuilder::FirstAttributeOffset(state.recordSize) + 8 +
                    RecordBuilder::ResidentSize(0, kStdInfoSize);
    for (const NamedValue& name : names)
        used += RecordBuilder::ResidentSize(0, name.value.size());
    return used < state.recordSize ? static_cast<uint32_t>(state.recordSize - used) : 0;
}

// The data runs in pieces, each small enough for an extension record; empty
// when they fit the base record with everything else.
std::vector<std::vector<EncodeRun>> SplitRuns(const PlannerState& state, const ItemPlan& plan) {
    std::vector<std::vector<EncodeRun>> pieces;
    const WriteItem& item = *plan.item;
    if (item.isDirectory || item.resident)
        return pieces;
    const std::vector<EncodeRun> runs = RunsOf(item.runs);
    const uint32_t room = BaseRoomForData(state, ItemFileNames(state, plan));
    if (RecordBuilder::NonResidentSize(0, EncodeRunList(runs).size()) <= room)
        return pieces;
    const uint32_t pieceRoom = state.recordSize - RecordBuilder::FirstAttributeOffset(state.recordSize) - 8 -
                               kNonResidentRunsStart - 8;
    uint32_t used = 1;  // the terminator
    uint64_t previousLcn = 0;
    for (const EncodeRun& run : runs) {
        uint32_t size = EncodedRunSize(run, previousLcn);
        if (pieces.empty() || used + size > pieceRoom) {
            pieces.emplace_back();
            used = 1;
            size = EncodedRunSize(run, 0);
        }
        pieces.back().push_back(run);
        used += size;
        previousLcn = run.lcn;
    }
    return pieces;
}

void PutListEntry(std::vector<uint8_t>& list, uint32_t type, uint64_t lowestVcn, uint64_t reference,
                  uint16_t instance) {
    const size_t at = list.size();
    list.resize(at + kListEntrySize, 0);
    uint8_t* e = list.data() + at;
    PutLe32(e + kListEntryType, type);
    PutLe16(e + kListEntryLength, static_cast<uint16_t>(kListEntrySize));
    e[kListEntryNameLength] = 0;
    e[kListEntryNameOffset] = static_cast<uint8_t>(kListEntryName);
    PutLe64(e + kListEntryVcn, lowestVcn);
    PutLe64(e + kListEntryRecord, reference);
    PutLe16(e + kListEntryInstance, instance);
}

void BuildFileRecords(PlannerState& state, const ItemPlan& plan, const std::vector<NamedValue>& names,
                      const std::vector<uint8_t>& stdInfo) {
    const WriteItem& item = *plan.item;
    const uint16_t sequence = SequenceOf(plan.record);
    const uint64_t baseReference = FileReference(plan.record, sequence);
    RecordBuilder base(state.recordSize, plan.record, sequence, kRecordInUse);
    base.SetLinkCount(static_cast<uint16_t>(names.size()));
    const uint64_t clusters = DataClusters(state, item);
    const uint64_t allocated = clusters * state.clusterBytes;
    const std::vector<std::vector<EncodeRun>> pieces = SplitRuns(state, plan);
    bool fits = base.AddResident(kTypeStandardInformation, u"", stdInfo.data(), stdInfo.size());
    if (!pieces.empty()) {
        // The list names where every attribute lives: $STANDARD_INFORMATION and
        // the names here (instances 0, 2, 3: the list itself takes 1), $DATA
        // in the extension records.
        std::vector<uint8_t> list;
        PutListEntry(list, kTypeStandardInformation, 0, baseReference, 0);
        for (size_t i = 0; i < names.size(); ++i)
            PutListEntry(list, kTypeFileName, 0, baseReference, static_cast<uint16_t>(2 + i));
        uint64_t vcn = 0;
        for (size_t p = 0; p < pieces.size(); ++p) {
            PutListEntry(list, kTypeData, vcn, FileReference(plan.extensionRecords[p], 1), 0);
            for (const EncodeRun& run : pieces[p])
                vcn += run.count;
        }
        // A list too long for the record goes to clusters of its own.
        uint64_t namesSize = 0;
        for (const NamedValue& name : names)
            namesSize += RecordBuilder::ResidentSize(0, name.value.size());
        if (list.size() > kMaxAttributeListSize)
            Refuse(L"A file has more fragments than an attribute list can describe.");
        if (RecordBuilder::ResidentSize(0, list.size()) + namesSize <= base.FreeBytes()) {
            fits = fits && base.AddResident(kTypeAttributeList, u"", list.data(), list.size());
        } else {
            const uint64_t listBytes = list.size();
            const PlannedStream& placed = state.PlaceStream(L"attribute list", std::move(list), listBytes, 0);
            const uint64_t listClusters = state.ClustersFor(listBytes);
            fits = fits && base.AddNonResident(kTypeAttributeList, u"", 0, listClusters - 1,
                                               EncodeRunList(RunsOf(placed.runs)), listClusters * state.clusterBytes,
                                               listBytes, listBytes);
        }
    }
    for (const NamedValue& name : names)
        fits = fits && base.AddResident(kTypeFileName, u"", name.value.data(), name.value.size(), true);
    if (item.resident) {
        fits = fits && base.AddResident(kTypeData, u"", item.residentData.data(), item.residentData.size());
    } else if (pieces.empty()) {
        const std::vector<uint8_t> runList = EncodeRunList(RunsOf(item.runs));
        fits = fits && base.AddNonResident(kTypeData, u"", 0, clusters - 1, runList, allocated, item.size,
                                           item.size);
    }
    if (!fits)
        Refuse(L"The record of a file does not hold its names and data.");
    state.StoreRecord(plan.record, base.Finish());
    uint64_t vcn = 0;
    for (size_t p = 0; p < pieces.size(); ++p) {
        uint64_t pieceClusters = 0;
        for (const EncodeRun& run : pieces[p])
            pieceClusters += run.count;
        RecordBuilder extension(state.recordSize, plan.extensionRecords[p], 1, kRecordInUse, baseReference);
        // Only the first piece carries the stream's sizes.
        const bool first = p == 0;
        if (!extension.AddNonResident(kTypeData, u"", vcn, vcn + pieceClusters - 1, EncodeRunList(pieces[p]),
                                      first ? allocated : 0, first ? item.size : 0, first ? item.size : 0))
            Refuse(L"A piece of a file's run list does not fit an extension record.");
        state.StoreRecord(plan.extensionRecords[p], extension.Finish());
        vcn += pieceClusters;
    }
}

}  // namespace

std::vector<uint8_t> StandardInformation(const WriteTimes& times, uint32_t attributes) {
    std::vector<uint8_t> value(kStdInfoSize, 0);
    uint8_t* v = value.data();
    PutLe64(v + kStdInfoCreationTime, times.creation);
    PutLe64(v + kStdInfoModificationTime, times.modification);
    PutLe64(v + kStdInfoMftChangeTime, times.mftChange);
    PutLe64(v + kStdInfoAccessTime, times.access);
    PutLe32(v + kStdInfoFlags, attributes);
    PutLe32(v + kStdInfoSecurityId, kSecurityIdFirst);
    return value;
}

uint64_t ExtensionRecordsNeeded(const PlannerState& state, const WriteItem& item) {
    ItemPlan probe{&item, 0, kRecordRoot, {}, 0};
    return SplitRuns(state, probe).size();
}

std::vector<DirEntry> ItemIndexEntries(const PlannerState& state, const ItemPlan& plan) {
    std::vector<DirEntry> entries;
    const uint64_t reference = FileReference(plan.record, SequenceOf(plan.record));
    for (NamedValue& name : ItemFileNames(state, plan))
        entries.push_back({name.name, MakeIndexEntry(reference, name.value)});
    return entries;
}

void BuildItemRecords(PlannerState& state, const ItemPlan& plan, std::vector<DirEntry> childEntries) {
    const std::vector<NamedValue> names = ItemFileNames(state, plan);
    const std::vector<uint8_t> stdInfo = StandardInformation(plan.item->times, ItemFlags(*plan.item));
    if (!plan.item->isDirectory) {
        BuildFileRecords(state, plan, names, stdInfo);
        return;
    }
    std::vector<std::vector<uint8_t>> values;
    for (const NamedValue& name : names)
        values.push_back(name.value);
    BuildDirectoryRecord(state, plan.record, kRecordInUse | kRecordIsDirectory, stdInfo, values,
                         std::move(childEntries), L"folder");
}
