#include "engine/ntfs/RecordBuilder.h"

#include <cstring>

#include "engine/ntfs/Fixup.h"
#include "engine/ntfs/WriteLayout.h"

using namespace ntfs;

namespace {

const uint32_t kEndMarkerSize = 8;
const size_t kMaxAttributeNameUnits = 255;
// Records are written with update sequence number 1; any value but 0 and
// 0xFFFF is as good.
const uint16_t kFirstUsn = 1;

// The fields both kinds of attribute header share, and the name after them.
void PutHeader(uint8_t* a, uint32_t type, uint32_t size, bool nonResident, const std::u16string& name,
               uint32_t nameOffset, uint16_t instance) {
    PutLe32(a + kAttrType, type);
    PutLe32(a + kAttrLength, size);
    a[kAttrNonResident] = nonResident ? 1 : 0;
    a[kAttrNameLength] = static_cast<uint8_t>(name.size());
    PutLe16(a + kAttrNameOffset, static_cast<uint16_t>(nameOffset));
    PutLe16(a + kAttrInstance, instance);
    for (size_t i = 0; i < name.size(); ++i)
        PutLe16(a + nameOffset + 2 * i, name[i]);
}

}  // namespace

RecordBuilder::RecordBuilder(uint32_t recordSize, uint64_t recordNumber, uint16_t sequence, uint16_t flags,
                             uint64_t baseReference)
    : record_(recordSize, 0), used_(FirstAttributeOffset(recordSize)) {
    uint8_t* r = record_.data();
    std::memcpy(r, "FILE", 4);
    PutLe16(r + kRecordUsaOffset, kRecordUsa);
    PutLe16(r + kRecordUsaCount, static_cast<uint16_t>(1 + recordSize / kUpdateSequenceStride));
    PutLe16(r + kRecordSequence, sequence);
    PutLe16(r + kRecordFirstAttribute, static_cast<uint16_t>(used_));
    PutLe16(r + kRecordFlags, flags);
    PutLe32(r + kRecordBytesAllocated, recordSize);
    PutLe64(r + kRecordBaseRecord, baseReference);
    PutLe32(r + kRecordNumberField, static_cast<uint32_t>(recordNumber));
}

uint32_t RecordBuilder::FirstAttributeOffset(uint32_t recordSize) {
    return static_cast<uint32_t>(Align8(kRecordUsa + 2 * (1 + recordSize / kUpdateSequenceStride)));
}

uint64_t RecordBuilder::ResidentSize(size_t nameUnits, uint64_t valueLength) {
    return Align8(Align8(kResidentHeaderSize + 2 * nameUnits) + valueLength);
}

uint64_t RecordBuilder::NonResidentSize(size_t nameUnits, uint64_t runListLength) {
    return Align8(Align8(kNonResidentRunsStart + 2 * nameUnits) + runListLength);
}

uint32_t RecordBuilder::FreeBytes() const {
    const uint32_t size = static_cast<uint32_t>(record_.size());
    return used_ + kEndMarkerSize <= size ? size - used_ - kEndMarkerSize : 0;
}

uint8_t* RecordBuilder::Append(uint32_t length) {
    uint8_t* at = record_.data() + used_;
    used_ += length;
    return at;
}

bool RecordBuilder::AddResident(uint32_t type, const std::u16string& name, const uint8_t* value, size_t length,
                                bool indexed) {
    if (name.size() > kMaxAttributeNameUnits || ResidentSize(name.size(), length) > FreeBytes())
        return false;
    const uint32_t size = static_cast<uint32_t>(ResidentSize(name.size(), length));
    const uint32_t valueOffset = static_cast<uint32_t>(Align8(kResidentHeaderSize + 2 * name.size()));
    uint8_t* a = Append(size);
    PutHeader(a, type, size, false, name, kResidentHeaderSize, nextInstance_++);
    PutLe32(a + kAttrValueLength, static_cast<uint32_t>(length));
    PutLe16(a + kAttrValueOffset, static_cast<uint16_t>(valueOffset));
    a[kAttrIndexedFlag] = indexed ? 1 : 0;
    if (length)
        std::memcpy(a + valueOffset, value, length);
    return true;
}

bool RecordBuilder::AddNonResident(uint32_t type, const std::u16string& name, uint64_t lowestVcn,
                                   uint64_t highestVcn, const std::vector<uint8_t>& runList,
                                   uint64_t allocatedSize, uint64_t dataSize, uint64_t initializedSize) {
    if (name.size() > kMaxAttributeNameUnits || NonResidentSize(name.size(), runList.size()) > FreeBytes())
        return false;
    const uint32_t size = static_cast<uint32_t>(NonResidentSize(name.size(), runList.size()));
    const uint32_t runsOffset = static_cast<uint32_t>(Align8(kNonResidentRunsStart + 2 * name.size()));
    uint8_t* a = Append(size);
    PutHeader(a, type, size, true, name, kNonResidentRunsStart, nextInstance_++);
    PutLe64(a + kAttrFirstVcn, lowestVcn);
    PutLe64(a + kAttrLastVcn, highestVcn);
    PutLe16(a + kAttrRunListOffset, static_cast<uint16_t>(runsOffset));
    PutLe64(a + kAttrAllocatedSize, allocatedSize);
    PutLe64(a + kAttrDataSize, dataSize);
    PutLe64(a + kAttrInitializedSize, initializedSize);
    std::memcpy(a + runsOffset, runList.data(), runList.size());
    return true;
}

void RecordBuilder::SetLinkCount(uint16_t links) { PutLe16(record_.data() + kRecordLinkCount, links); }

std::vector<uint8_t> RecordBuilder::Finish() {
    uint8_t* r = record_.data();
    PutLe32(r + used_, kAttrEnd);
    PutLe32(r + kRecordBytesInUse, used_ + kEndMarkerSize);
    PutLe16(r + kRecordNextInstance, nextInstance_);
    ProtectWithFixups(r, static_cast<uint32_t>(record_.size()), kRecordUsa, kUpdateSequenceStride, kFirstUsn);
    return record_;
}

std::vector<uint8_t> FreeRecord(uint32_t recordSize, uint64_t recordNumber) {
    RecordBuilder builder(recordSize, recordNumber, 1, 0);
    return builder.Finish();
}
