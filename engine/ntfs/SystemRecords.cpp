#include <algorithm>

#include "common/Utf.h"
#include "engine/ntfs/AttrDefTable.h"
#include "engine/ntfs/BootSectorWriter.h"
#include "engine/ntfs/FileNameValue.h"
#include "engine/ntfs/RecordBuilder.h"
#include "engine/ntfs/RunListEncoder.h"
#include "engine/ntfs/SecurityData.h"
#include "engine/ntfs/UpCase.h"
#include "engine/ntfs/VolumePlanner.h"
#include "engine/ntfs/WriteLayout.h"

using namespace ntfs;

namespace {

const uint32_t kHiddenSystem = kFileAttrHidden | kFileAttrSystem;
const uint64_t kMinLogBytes = 256 * 1024;
const uint64_t kMaxLogBytes = 64 * 1024 * 1024;
const uint8_t kLogFileFill = 0xFF;  // a log never written: NTFS starts it afresh at the first mount

const WriteTimes& VolumeTimes(const PlannerState& state) { return state.input->root.times; }

std::vector<uint8_t> SystemFileName(PlannerState& state, uint64_t record, const char16_t* name, uint64_t parent,
                                    uint64_t allocated, uint64_t dataSize, uint32_t flags) {
    FileNameFields fields{FileReference(parent, SequenceOf(parent)), VolumeTimes(state), allocated, dataSize, flags,
                          kNameSpaceWin32AndDos};
    std::vector<uint8_t> value = MakeFileNameValue(fields, name);
    DirEntry entry{name, MakeIndexEntry(FileReference(record, SequenceOf(record)), value)};
    (parent == kRecordRoot ? state.rootSystemEntries : state.extendEntries).push_back(std::move(entry));
    return value;
}

uint64_t RunClusters(const std::vector<ClusterRun>& runs) {
    uint64_t clusters = 0;
    for (const ClusterRun& run : runs)
        clusters += run.count;
    return clusters;
}

// A record of NTFS's own with its stream in $DATA, placed as given.
class SystemRecord {
public:
    SystemRecord(PlannerState& state, uint64_t record, uint16_t flags = kRecordInUse,
                 uint32_t attributes = kHiddenSystem)
        : state_(state), record_(record), builder_(state.recordSize, record, SequenceOf(record), flags),
          attributes_(attributes) {
        const std::vector<uint8_t> si = StandardInformation(VolumeTimes(state), attributes);
        ok_ = builder_.AddResident(kTypeStandardInformation, u"", si.data(), si.size());
    }
    void Name(const char16_t* name, uint64_t allocated, uint64_t dataSize, uint64_t parent = kRecordRoot) {
        const std::vector<uint8_t> fn =
            SystemFileName(state_, record_, name, parent, allocated, dataSize, attributes_);
        ok_ = ok_ && builder_.AddResident(kTypeFileName, u"", fn.data(), fn.size(), true);
        builder_.SetLinkCount(1);
    }
    void Resident(uint32_t type, const std::u16string& name, const std::vector<uint8_t>& value) {
        ok_ = ok_ && builder_.AddResident(type, name, value.data(), value.size());
    }
    void NonResident(uint32_t type, const std::u16string& name, const std::vector<ClusterRun>& runs,
                     uint64_t dataSize, uint64_t initialized) {
        const uint64_t clusters = RunClusters(runs);
        ok_ = ok_ && builder_.AddNonResident(type, name, 0, clusters - 1, EncodeRunList(RunsOf(runs)),
                                             clusters * state_.clusterBytes, dataSize, initialized);
    }
    RecordBuilder& builder() { return builder_; }
    void Finish() {
        if (!ok_)
            Refuse(L"The metadata of NTFS's own files does not fit their records (free space too fragmented).");
        state_.StoreRecord(record_, builder_.Finish());
    }

private:
    PlannerState& state_;
    uint64_t record_;
    RecordBuilder builder_;
    uint32_t attributes_;
    bool ok_;
};

// A file of NTFS's own whose stream is placed now: name, $DATA, done.
void StreamFile(PlannerState& state, uint64_t record, const char16_t* name, size_t stream, uint64_t dataSize) {
    const std::vector<ClusterRun> runs = state.plan.streams[stream].runs;
    SystemRecord file(state, record);
    file.Name(name, RunClusters(runs) * state.clusterBytes, dataSize);
    file.NonResident(kTypeData, u"", runs, dataSize, dataSize);
    file.Finish();
}

size_t Place(PlannerState& state, const wchar_t* what, std::vector<uint8_t> bytes, uint64_t length,
             uint8_t fill = 0, uint64_t hint = 0) {
    state.PlaceStream(what, std::move(bytes), length, fill, hint);
    return state.plan.streams.size() - 1;
}

std::vector<uint8_t> ViewIndexRoot(const PlannerState& state, uint32_t collation,
                                   const std::vector<std::vector<uint8_t>>& entries) {
    BuiltIndex index;
    const IndexShape shape{0, collation, kIndexBlockSize, state.clusterBytes};
    BuildIndex(shape, entries, ~0u, [](size_t) { return ~0u; }, &index);
    return index.rootValue;
}

uint64_t LogFileBytes(const PlannerState& state) {
    const uint64_t volumeBytes = state.clusters.clusterCount() * state.clusterBytes;
    return std::min(kMaxLogBytes, std::max(kMinLogBytes, volumeBytes / 32));
}

void ExtendChild(PlannerState& state, uint64_t record, const char16_t* name,
                 const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& roots) {
    const uint32_t attributes = kHiddenSystem | kFileAttrArchive | kFileAttrViewIndex;
    SystemRecord file(state, record, kRecordInUse | kRecordInExtend | kRecordIsViewIndex, attributes);
    file.Name(name, 0, 0, kRecordExtend);
    for (const auto& root : roots)
        file.Resident(kTypeIndexRoot, root.first, root.second);
    file.Finish();
}

}  // namespace

void BuildSystemFiles(PlannerState& state) {
    const uint32_t cluster = state.clusterBytes;
    // $Boot: the first 8 KiB, where every NTFS volume starts.
    const uint64_t bootClusters = state.ClustersFor(kBootFileBytes);
    for (uint64_t c = 0; c < bootClusters; ++c)
        if (state.clusters.IsUsed(c))
            Refuse(L"The clusters at the start of the volume, where NTFS's boot sector goes, are in use.");
    const size_t boot = Place(state, L"$Boot", {}, kBootFileBytes);
    state.plan.bootStream = boot;
    const uint64_t mftBytes = state.mftRecords * state.recordSize;
    state.mftStream = Place(state, L"$MFT", {}, mftBytes);
    const uint64_t mftBitmapBytes = BitmapBytes(state.mftRecords);
    state.mftBitmapStream = Place(state, L"$MFT bitmap", {}, mftBitmapBytes);
    const uint64_t mirrorBytes = uint64_t{kMirrorRecords} * state.recordSize;
    state.mirrorStream = Place(state, L"$MFTMirr", {}, mirrorBytes, 0, state.clusters.clusterCount() / 2);
    const uint64_t logBytes = state.ClustersFor(LogFileBytes(state)) * cluster;
    const size_t log = Place(state, L"$LogFile", {}, logBytes, kLogFileFill);
    std::vector<uint8_t> attrDef = AttrDefStream();
    const uint64_t attrDefBytes = attrDef.size();
    const size_t attrDefStream = Place(state, L"$AttrDef", std::move(attrDef), attrDefBytes);
    const uint64_t bitmapBytes = state.clusters.BitmapStream().size();
    state.bitmapStream = Place(state, L"$Bitmap", {}, bitmapBytes);
    std::vector<uint8_t> upcase(2 * kUpCaseCharacters);
    for (uint32_t c = 0; c < kUpCaseCharacters; ++c)
        PutLe16(upcase.data() + 2 * c, state.upcase[c]);
    const size_t upcaseStream = Place(state, L"$UpCase", std::move(upcase), 2 * kUpCaseCharacters);
    std::vector<uint8_t> sds = SecureDescriptorStream();
    const uint64_t sdsBytes = sds.size();
    const size_t sdsStream = Place(state, L"$Secure:$SDS", std::move(sds), sdsBytes);

    {
        const std::vector<ClusterRun> mftRuns = state.plan.streams[state.mftStream].runs;
        SystemRecord mft(state, kRecordMft);
        mft.Name(u"$MFT", RunClusters(mftRuns) * cluster, mftBytes);
        mft.NonResident(kTypeData, u"", mftRuns, mftBytes, mftBytes);
        mft.NonResident(kTypeBitmap, u"", state.plan.streams[state.mftBitmapStream].runs, mftBitmapBytes,
                        mftBitmapBytes);
        mft.Finish();
    }
    StreamFile(state, kRecordMftMirr, u"$MFTMirr", state.mirrorStream, mirrorBytes);
    StreamFile(state, kRecordLogFile, u"$LogFile", log, logBytes);
    {
        SystemRecord volume(state, kRecordVolume);
        volume.Name(u"$Volume", 0, 0);
        std::vector<uint8_t> label(2 * state.input->geometry.label.size());
        for (size_t i = 0; i < state.input->geometry.label.size(); ++i)
            PutLe16(label.data() + 2 * i, state.input->geometry.label[i]);
        volume.Resident(kTypeVolumeName, u"", label);
        std::vector<uint8_t> info(kVolInfoSize, 0);
        info[kVolInfoMajor] = 3;
        info[kVolInfoMinor] = 1;
        volume.Resident(kTypeVolumeInformation, u"", info);
        volume.Resident(kTypeData, u"", {});
        volume.Finish();
    }
    StreamFile(state, kRecordAttrDef, u"$AttrDef", attrDefStream, attrDefBytes);
    StreamFile(state, kRecordBitmap, u"$Bitmap", state.bitmapStream, bitmapBytes);
    StreamFile(state, kRecordBoot, u"$Boot", boot, kBootFileBytes);
    {
        // $BadClus:$Bad spans the volume, sparse: no cluster is known bad.
        SystemRecord bad(state, kRecordBadClus);
        bad.Name(u"$BadClus", 0, 0);
        bad.Resident(kTypeData, u"", {});
        const uint64_t clusters = state.clusters.clusterCount();
        const std::vector<uint8_t> runs = EncodeRunList({{0, clusters, true}});
        if (!bad.builder().AddNonResident(kTypeData, u"$Bad", 0, clusters - 1, runs, clusters * cluster,
                                          clusters * cluster, 0))
            Refuse(L"$BadClus does not fit its record.");
        bad.Finish();
    }
    {
        const uint32_t attributes = kHiddenSystem | kFileAttrViewIndex;
        SystemRecord secure(state, kRecordSecure, kRecordInUse | kRecordIsViewIndex, attributes);
        secure.Name(u"$Secure", 0, 0);
        secure.NonResident(kTypeData, u"$SDS", state.plan.streams[sdsStream].runs, sdsBytes, sdsBytes);
        secure.Resident(kTypeIndexRoot, u"$SDH", ViewIndexRoot(state, kCollationSecurityHash, {SecureHashEntry()}));
        secure.Resident(kTypeIndexRoot, u"$SII", ViewIndexRoot(state, kCollationUlong, {SecureIdEntry()}));
        secure.Finish();
    }
    StreamFile(state, kRecordUpCase, u"$UpCase", upcaseStream, 2 * kUpCaseCharacters);
    // Records 12 to 15 are NTFS's, in use and empty.
    for (uint64_t record = kRecordExtend + 1; record < kFirstUserRecord; ++record) {
        SystemRecord reserved(state, record);
        reserved.Resident(kTypeData, u"", {});
        reserved.Finish();
    }
    ExtendChild(state, kRecordQuota, u"$Quota",
                {{u"$O", ViewIndexRoot(state, kCollationSid, {QuotaOwnerEntry()})},
                 {u"$Q", ViewIndexRoot(state, kCollationUlong, QuotaEntries(VolumeTimes(state).creation))}});
    ExtendChild(state, kRecordObjId, u"$ObjId", {{u"$O", ViewIndexRoot(state, kCollationUlongs, {})}});
    ExtendChild(state, kRecordReparse, u"$Reparse", {{u"$R", ViewIndexRoot(state, kCollationUlongs, {})}});
}

void BuildRootAndExtend(PlannerState& state, std::vector<DirEntry> rootChildren) {
    const uint32_t dirAttributes = kHiddenSystem;
    const std::vector<uint8_t> extendFn =
        SystemFileName(state, kRecordExtend, u"$Extend", kRecordRoot, 0, 0, dirAttributes | kFileAttrDirectory);
    BuildDirectoryRecord(state, kRecordExtend, kRecordInUse | kRecordIsDirectory,
                         StandardInformation(VolumeTimes(state), dirAttributes), {extendFn}, state.extendEntries,
                         L"NTFS folder");
    const WriteItem& root = state.input->root;
    const uint32_t rootAttributes = (root.dosAttributes & (kDosReadOnly | kDosArchive)) | kHiddenSystem;
    const std::vector<uint8_t> rootFn =
        SystemFileName(state, kRecordRoot, u".", kRecordRoot, 0, 0, rootAttributes | kFileAttrDirectory);
    // NTFS's own files are in the root too: an item named like one of them
    // (in any letter case) would be a second index entry with its key.
    for (const DirEntry& system : state.rootSystemEntries)
        for (const DirEntry& child : rootChildren)
            if (SameFileName(child.name, system.name, state.upcase))
                Refuse(L"The root folder holds an item named '" + Utf16ToWide(child.name) +
                       L"', which NTFS keeps for its own file '" + Utf16ToWide(system.name) +
                       L"'. Please rename it and try again.");
    for (DirEntry& entry : state.rootSystemEntries)
        rootChildren.push_back(std::move(entry));
    state.rootSystemEntries.clear();
    BuildDirectoryRecord(state, kRecordRoot, kRecordInUse | kRecordIsDirectory,
                         StandardInformation(root.times, rootAttributes), {rootFn}, std::move(rootChildren),
                         L"root folder");

    // Now every record and cluster is known.
    std::vector<uint8_t> bitmap(BitmapBytes(state.mftRecords), 0);
    for (uint64_t r = 0; r < state.mftRecords; ++r) {
        if (!state.plan.mft.Stored(r))
            state.StoreRecord(r, FreeRecord(state.recordSize, r));
        if (state.plan.mft.Flags(r) & kRecordInUse)
            bitmap[r / 8] = static_cast<uint8_t>(bitmap[r / 8] | (1u << (r % 8)));
    }
    std::vector<uint8_t> mirror(uint64_t{kMirrorRecords} * state.recordSize);
    state.plan.mft.CopyOut(0, mirror.data(), mirror.size());
    state.plan.streams[state.mirrorStream].bytes = std::move(mirror);
    state.plan.mftStream = state.mftStream;
    state.plan.streams[state.mftBitmapStream].bytes = std::move(bitmap);
    std::vector<uint8_t> clusterBits = state.clusters.BitmapStream();
    for (const ClusterRun& run : state.input->keepOff)
        for (uint64_t lcn = run.lcn; lcn < run.lcn + run.count; ++lcn)
            clusterBits[lcn / 8] = static_cast<uint8_t>(clusterBits[lcn / 8] & ~(1u << (lcn % 8)));
    state.plan.streams[state.bitmapStream].bytes = std::move(clusterBits);

    const WriteGeometry& g = state.input->geometry;
    BootSectorFields boot{&g, g.totalSectors - 1, state.plan.streams[state.mftStream].runs[0].lcn,
                          state.plan.streams[state.mirrorStream].runs[0].lcn, state.recordSize, kIndexBlockSize};
    state.plan.bootSector = MakeBootSector(boot);
    state.plan.mftLcn = boot.mftLcn;
    std::vector<uint8_t>& bootBytes = state.plan.streams[state.plan.bootStream].bytes;
    bootBytes = state.plan.bootSector;
}
