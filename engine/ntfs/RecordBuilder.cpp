#include "engine/ntfs/RecordBuilder.h"

#include <cstring>

#include "engine/ntfs/Fixup.h"
#include "engine/ntfs/WriteLayout.h"

using namespace ntfs;

namespace {

uint32_t Align8(uint64_t value) { return static_cast<uint32_t>((value + 7) & ~uint64_t{7}); }
const uint32_t kEndMarkerSize = 8;
// Records are written with update sequence number 1; any value but 0 and
// 0xFFFF is as good.
const uint16_t kFirstUsn = 1;

void PutName(uint8_t* at, const std::u16string& name) {
    for (size_t i = 0; i < name.size(); ++i)
        PutLe16(at + 2 * i, name[i]);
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
    return Align8(kRecordUsa + 2 * (1 + recordSize / kUpdateSequenceStride));
}

uint32_t RecordBuilder::ResidentSize(size_t nameUnits, size_t valueLength) {
    return Align8(Align8(kResidentHeaderSize + 2 * nameUnits) + valueLength);
}

uint32_t RecordBuilder::NonResidentSize(size_t nameUnits, size_t runListLength) {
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
    const uint32_t size = ResidentSize(name.size(), length);
    if (size > FreeBytes())
        return false;
    const uint32_t valueOffset = Align8(kResidentHeaderSize + 2 * name.size());
    uint8_t* a = Append(size);
    PutLe32(a + kAttrType, type);
    PutLe32(a + kAttrLength, size);
    a[kAttrNameLength] = static_cast<uint8_t>(name.size());
    PutLe16(a + kAttrNameOffset, static_cast<uint16_t>(kResidentHeaderSize));
    PutLe16(a + kAttrInstance, nextInstance_++);
    PutLe32(a + kAttrValueLength, static_cast<uint32_t>(length));
    PutLe16(a + kAttrValueOffset, static_cast<uint16_t>(valueOffset));
    a[kAttrIndexedFlag] = indexed ? 1 : 0;
    PutName(a + kResidentHeaderSize, name);
    if (length)
        std::memcpy(a + valueOffset, value, length);
    return true;
}

bool RecordBuilder::AddNonResident(uint32_t type, const std::u16string& name, uint64_t lowestVcn,
                                   uint64_t highestVcn, const std::vector<uint8_t>& runList,
                                   uint64_t allocatedSize, uint64_t dataSize, uint64_t initializedSize) {
    const uint32_t size = NonResidentSize(name.size(), runList.size());
    if (size > FreeBytes())
        return false;
    const uint32_t runsOffset = Align8(kNonResidentRunsStart + 2 * name.size());
    uint8_t* a = Append(size);
    PutLe32(a + kAttrType, type);
    PutLe32(a + kAttrLength, size);
    a[kAttrNonResident] = 1;
    a[kAttrNameLength] = static_cast<uint8_t>(name.size());
    PutLe16(a + kAttrNameOffset, static_cast<uint16_t>(kNonResidentRunsStart));
    PutLe16(a + kAttrInstance, nextInstance_++);
    PutLe64(a + kAttrFirstVcn, lowestVcn);
    PutLe64(a + kAttrLastVcn, highestVcn);
    PutLe16(a + kAttrRunListOffset, static_cast<uint16_t>(runsOffset));
    PutLe64(a + kAttrAllocatedSize, allocatedSize);
    PutLe64(a + kAttrDataSize, dataSize);
    PutLe64(a + kAttrInitializedSize, initializedSize);
    PutName(a + kNonResidentRunsStart, name);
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
