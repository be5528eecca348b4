/*
 * Builds small NTFS volumes in memory, byte by byte, and serves them to the reader as a sector
 * device that can fail on demand. Value builders make attribute contents, the attribute builders
 * wrap these in headers, and the record and index block builders join the results and apply fixups
 * last. TestVolume copies finished records into its image at the place the boot sector gives for
 * the MFT. The device counts calls and sectors, which lets a test check caching.
 */
#include "tests/ntfs/NtfsImage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// One failing sector anywhere in the range fails the whole call before the buffer is touched. Such
// a call still counts in reads, but sectorsRead grows only on success.
bool MemoryDevice::ReadSectors(void* buffer, uint64_t firstSector, uint64_t count) {
    ++reads;
    for (uint64_t s = firstSector; s < firstSector + count; ++s) {
        if (failingSectors.count(s))
            return false;
    }
    const uint64_t offset = firstSector * kSectorSize;
    const uint64_t bytes = count * kSectorSize;
    // Comparing with the space left after offset avoids the sum offset + bytes, which could wrap;
    // the first test keeps the subtraction from going below zero.
    if (offset > image_->size() || bytes > image_->size() - offset)
        return false;
    std::memcpy(buffer, image_->data() + offset, bytes);
    sectorsRead += count;
    return true;
}

// The Put helpers write the low byte first, whatever the host's byte order, and never grow the
// buffer: it must already reach past the field.
void PutU16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void PutU32(Bytes& b, size_t at, uint32_t v) {
    PutU16(b, at, uint16_t(v));
    PutU16(b, at + 2, uint16_t(v >> 16));
}
void PutU64(Bytes& b, size_t at, uint64_t v) {
    PutU32(b, at, uint32_t(v));
    PutU32(b, at + 4, uint32_t(v >> 32));
}
void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

namespace {

size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

void PutName(Bytes& b, size_t at, const std::u16string& name) {
    for (size_t i = 0; i < name.size(); ++i)
        PutU16(b, at + 2 * i, name[i]);
}

}  // namespace

// The attribute's total length is rounded up to 8 so that the next one starts aligned, while the
// value length stays exact. With the name $I30 the value starts at 0x18 + 8 = 0x20.
Bytes ResidentAttr(uint32_t type, const Bytes& value, const std::u16string& name) {
    const size_t nameOffset = 0x18;
    const size_t valueOffset = Align8(nameOffset + 2 * name.size());
    Bytes a(Align8(valueOffset + value.size()), 0);
    PutU32(a, 0, type);
    PutU32(a, 4, uint32_t(a.size()));
    a[9] = uint8_t(name.size());
    PutU16(a, 0x0A, uint16_t(nameOffset));
    PutU32(a, 0x10, uint32_t(value.size()));
    PutU16(a, 0x14, uint16_t(valueOffset));
    PutName(a, nameOffset, name);
    std::copy(value.begin(), value.end(), a.begin() + valueOffset);
    return a;
}

Bytes NonResidentAttr(uint32_t type, const Bytes& runList, uint64_t firstVcn, uint64_t lastVcn,
                      uint64_t dataSize, const std::u16string& name) {
    const size_t nameOffset = 0x40;
    const size_t runOffset = Align8(nameOffset + 2 * name.size());
    // The extra byte stays zero and ends the run list even when the caller's list has no
    // terminator.
    Bytes a(Align8(runOffset + runList.size() + 1), 0);
    PutU32(a, 0, type);
    PutU32(a, 4, uint32_t(a.size()));
    a[8] = 1;
    a[9] = uint8_t(name.size());
    PutU16(a, 0x0A, uint16_t(nameOffset));
    PutU64(a, 0x10, firstVcn);
    PutU64(a, 0x18, lastVcn);
    PutU16(a, 0x20, uint16_t(runOffset));
    // Rounded up to whole clusters: 5000 bytes of data give 8192 allocated with 4096-byte
    // clusters.
    const uint64_t allocated = (dataSize + kClusterSize - 1) / kClusterSize * kClusterSize;
    PutU64(a, 0x28, allocated);
    PutU64(a, 0x30, dataSize);
    PutU64(a, 0x38, dataSize);
    PutName(a, nameOffset, name);
    std::copy(runList.begin(), runList.end(), a.begin() + runOffset);
    return a;
}

Bytes StdInfoValue(uint32_t flags, uint64_t modification) {
    Bytes v(0x48, 0);
    PutU64(v, 0x08, modification);
    PutU32(v, 0x20, flags);
    return v;
}

Bytes FileNameValue(const std::u16string& name, uint8_t nameSpace, uint64_t parent, uint32_t flags,
                    uint64_t time) {
    Bytes v(0x42 + 2 * name.size(), 0);
    PutU64(v, 0x00, parent | (uint64_t{parent} << 48 & 0));
    // The four times differ by one, so a test can tell which of them was read.
    PutU64(v, 0x08, time);
    PutU64(v, 0x10, time + 1);
    PutU64(v, 0x18, time + 2);
    PutU64(v, 0x20, time + 3);
    PutU32(v, 0x38, flags);
    v[0x40] = uint8_t(name.size());
    v[0x41] = nameSpace;
    PutName(v, 0x42, name);
    return v;
}

Bytes VolumeInfoValue(uint8_t major, uint8_t minor) {
    Bytes v(0x0C, 0);
    v[8] = major;
    v[9] = minor;
    return v;
}

// The file reference is the low 48 bits of the record number with the sequence above them. The
// stored entry length includes padding, the key length does not: a 0x52-byte key gives an entry of
// 0x68 bytes.
Bytes IndexEntry(uint64_t record, uint16_t sequence, const Bytes& key, bool last) {
    Bytes e(Align8(0x10 + key.size()), 0);
    PutU32(e, 0, uint32_t(record));
    PutU16(e, 4, uint16_t(record >> 32));
    PutU16(e, 6, sequence);
    PutU16(e, 8, uint16_t(e.size()));
    PutU16(e, 0x0A, uint16_t(key.size()));
    e[0x0C] = last ? 0x02 : 0;
    std::copy(key.begin(), key.end(), e.begin() + 0x10);
    return e;
}

Bytes LastEntry() { return IndexEntry(0, 0, Bytes(), true); }

Bytes IndexRootValue(const Bytes& entries, uint8_t flags, uint32_t indexedType) {
    Bytes v(0x20, 0);
    PutU32(v, 0x00, indexedType);
    PutU32(v, 0x04, 1);  // collation
    PutU32(v, 0x08, kBlockSize);
    v[0x0C] = 1;
    // Offsets and sizes here count from 0x10, where the index header starts, so the entries begin
    // at 0x20 of the value.
    PutU32(v, 0x10, 0x10);                        // entries offset
    PutU32(v, 0x14, uint32_t(0x10 + entries.size()));  // bytes in use
    PutU32(v, 0x18, uint32_t(0x10 + entries.size()));
    v[0x1C] = flags;
    Append(v, entries);
    return v;
}

Bytes AttrListEntry(uint32_t type, uint64_t record, uint64_t firstVcn, uint16_t length) {
    Bytes e(32, 0);
    PutU32(e, 0, type);
    // The length is written as passed and does not change the 32 bytes returned, so the two can
    // differ.
    PutU16(e, 4, length);
    e[6] = 0;
    e[7] = 0x1A;
    PutU64(e, 8, firstVcn);
    PutU32(e, 0x10, uint32_t(record));
    PutU16(e, 0x14, uint16_t(record >> 32));
    PutU16(e, 0x16, 1);
    return e;
}

// Must run after all other writes, because it moves the last two bytes of each stride into the
// array and puts usn in their place. For a 1024-byte record with stride 512, the bytes at 510 and
// 1022 go to usaOffset + 2 and usaOffset + 4.
void ProtectWithFixups(Bytes& buffer, uint32_t usaOffset, uint32_t stride, uint16_t usn) {
    const uint32_t pieces = uint32_t(buffer.size() / stride);
    PutU16(buffer, usaOffset, usn);
    for (uint32_t i = 0; i < pieces; ++i) {
        const size_t end = (i + 1) * stride - 2;
        buffer[usaOffset + 2 * (i + 1)] = buffer[end];
        buffer[usaOffset + 2 * (i + 1) + 1] = buffer[end + 1];
        PutU16(buffer, end, usn);
    }
}

Bytes FileRecordBytes(const std::vector<Bytes>& attrs, uint16_t flags, uint16_t sequence) {
    Bytes r(kRecordSize, 0);
    std::memcpy(r.data(), "FILE", 4);
    PutU16(r, 0x04, 0x30);
    PutU16(r, 0x06, uint16_t(kRecordSize / 512 + 1));
    PutU16(r, 0x10, sequence);
    PutU16(r, 0x14, 0x38);
    PutU16(r, 0x16, flags);
    size_t at = 0x38;
    for (const Bytes& a : attrs) {
        // The 8 bytes kept back hold the end marker and its padding, which leaves 1024 - 0x38 - 8
        // = 960 bytes for attributes.
        if (at + a.size() + 8 > kRecordSize)
            throw std::length_error("attributes do not fit into one file record");
        std::memcpy(r.data() + at, a.data(), a.size());
        at += a.size();
    }
    PutU32(r, at, 0xFFFFFFFF);
    PutU32(r, 0x18, uint32_t(at + 8));
    PutU32(r, 0x1C, kRecordSize);
    ProtectWithFixups(r, 0x30, 512, 0x0007);
    return r;
}

// The entries start at 0x18 + 0x28 = 0x40, just past the fixup array, and must fit into kBlockSize
// - 0x40 bytes.
Bytes IndexBlockBytes(const Bytes& entries) {
    Bytes b(kBlockSize, 0);
    std::memcpy(b.data(), "INDX", 4);
    PutU16(b, 0x04, 0x28);
    PutU16(b, 0x06, uint16_t(kBlockSize / 512 + 1));
    PutU32(b, 0x18, 0x28);                                   // entries offset from 0x18
    PutU32(b, 0x1C, uint32_t(0x28 + entries.size()));        // bytes in use
    PutU32(b, 0x20, kBlockSize - 0x18);
    std::copy(entries.begin(), entries.end(), b.begin() + 0x40);
    ProtectWithFixups(b, 0x28, 512, 0x0011);
    return b;
}

TestVolume::TestVolume() : image(256 * kClusterSize, 0) {
    std::memcpy(image.data() + 3, "NTFS    ", 8);
    PutU16(image, 0x0B, 512);
    image[0x0D] = 8;
    PutU64(image, 0x30, kMftLcn);
    // Read as a signed byte this is -10, meaning 2 to the power of 10 bytes rather than a number
    // of clusters.
    image[0x40] = 0xF6;  // 1024-byte records
    image[0x44] = 1;     // one cluster per index block
    // $MFT: its $DATA covers the 16 clusters from kMftLcn.
    const Bytes mftRuns = {0x11, 0x10, uint8_t(kMftLcn)};
    // The run list has no terminator of its own; NonResidentAttr supplies it.
    PutRecord(0, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)),
                                  NonResidentAttr(0x80, mftRuns, 0, 15, kMftRecords * kRecordSize)}));
    PutRecord(3, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0)), ResidentAttr(0x70, VolumeInfoValue(3, 1))}));
    PutRoot(LastEntry());
}

// Treats the MFT as contiguous from kMftLcn, so a record beyond the first run of a fragmented MFT
// has to be placed by other means.
void TestVolume::PutRecord(uint64_t number, const Bytes& record) {
    std::memcpy(image.data() + kMftLcn * kClusterSize + number * kRecordSize, record.data(), record.size());
}

void TestVolume::PutClusters(uint64_t lcn, const Bytes& data) {
    // Grows the image with zeros to one cluster beyond the data: one cluster at LCN 700 makes it
    // 702 clusters long. Growth can move the bytes, so pointers into image must not be kept across
    // this call.
    if ((lcn + 1) * kClusterSize + data.size() > image.size())
        image.resize((lcn + 1) * kClusterSize + data.size());
    std::memcpy(image.data() + lcn * kClusterSize, data.data(), data.size());
}

// Replaces the whole root record, whose parent is itself. The entries must already finish with
// LastEntry(), as nothing is added here, and a list too long for the record throws.
void TestVolume::PutRoot(const Bytes& entries) {
    PutRecord(5, FileRecordBytes({ResidentAttr(0x10, StdInfoValue(0x06)),
                                  ResidentAttr(0x30, FileNameValue(u".", 3, 5, 0x10000006)),
                                  ResidentAttr(0x90, IndexRootValue(entries, 0), u"$I30")},
                                 3));
}

// Only builds the record; the caller places it. The extra attributes follow types 0x10 and 0x30 in
// the order given.
Bytes TestVolume::FileRecord(const std::u16string& name, const std::vector<Bytes>& extra, uint16_t flags) {
    std::vector<Bytes> attrs = {ResidentAttr(0x10, StdInfoValue(0)), ResidentAttr(0x30, FileNameValue(name, 3))};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    return FileRecordBytes(attrs, flags);
}
