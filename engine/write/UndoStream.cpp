#include "engine/write/UndoStream.h"

#include <algorithm>
#include <cstring>

#include "common/Crc32.h"
#include "engine/fat32/Layout.h"
#include "engine/write/SectorPacking.h"

using fat32::le32;
using fat32::le64;
using fat32::putLe32;
using fat32::putLe64;

namespace undo {

namespace {

const char kMagic[8] = {'V', 'Z', 'U', 'N', 'D', 'O', '1', '\n'};
const char kEndMagic[8] = {'V', 'Z', 'U', 'N', 'D', 'E', 'N', 'D'};
const size_t kHeaderCrcOffset = 60;

// Packed sectors go out in pieces of this many: one checksum step and one
// put for a piece, not for every sector.
const uint32_t kPackSectors = 128;
static_assert(kPackedSectorMax == 8 + kSectorBytes, "a packed sector holds at most its mask and every word");

}  // namespace

bool AllZero(const uint8_t* bytes, size_t length) {
    uint64_t any = 0;
    size_t i = 0;
    // A sector that is not zeros mostly says so in its first bytes (a file
    // record's "FILE", a FAT's media entry) or its last word (where a file
    // record's later sectors keep their update sequence number): those are
    // looked at first, then the rest 64 bytes at a time until one is not
    // zero.
    if (length >= 8) {
        std::memcpy(&any, bytes + length - 8, 8);
        if (any != 0)
            return false;
    }
    for (; i + 64 <= length && any == 0; i += 64)
        for (size_t w = 0; w < 64; w += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i + w, 8);
            any |= word;
        }
    for (; i + 8 <= length && any == 0; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        any |= word;
    }
    for (; i < length && any == 0; ++i)
        any |= bytes[i];
    return any == 0;
}

VolumeIdentity VolumeIdentity::Of(uint64_t volumeSectors, const uint8_t* bootSector) {
    VolumeIdentity identity;
    identity.volumeSectors = volumeSectors;
    identity.ntfsSerial = le64(bootSector + kNtfsSerialOffset);
    identity.bootCrc = Crc32(bootSector, kSectorBytes);
    return identity;
}

uint32_t Record::OldCrc(uint32_t i) const { return le32(&crcs[size_t{i} * 8]); }
uint32_t Record::NewCrc(uint32_t i) const { return le32(&crcs[size_t{i} * 8 + 4]); }

uint64_t RecordBytes(uint32_t count, uint32_t flags) {
    uint64_t bytes = kRecordHeadBytes + kRecordCrcBytes;
    if (!(flags & kFreeZeros))
        bytes += uint64_t{count} * 8;
    if (!(flags & kOldIsZeros))
        bytes += uint64_t{count} * kSectorBytes;
    return bytes;
}

void StreamWriter::Emit(const void* bytes, size_t length, uint32_t* crc) {
    bytes_ += length;
    if (!put_)
        return;  // only counting: no checksum needed
    if (crc)
        *crc = Crc32(bytes, length, *crc);
    put_(static_cast<const uint8_t*>(bytes), length);
}

void StreamWriter::EmitPacked(const uint8_t* sectors, uint32_t count, uint32_t* crc) {
    if (!put_) {
        // Only counting, as the capture's first pass does over every sector
        // it will store.
        for (uint32_t i = 0; i < count; ++i)
            bytes_ += PackedSectorBytes(sectors + size_t{i} * kSectorBytes);
        return;
    }
    packed_.resize(kPackSectors * kPackedSectorMax);
    for (uint32_t done = 0; done < count;) {
        const uint32_t piece = std::min(kPackSectors, count - done);
        size_t used = 0;
        for (uint32_t i = 0; i < piece; ++i)
            used += PackSector(sectors + size_t{done + i} * kSectorBytes, packed_.data() + used);
        Emit(packed_.data(), used, crc);
        done += piece;
    }
}

void StreamWriter::WriteHeader(const Header& header) {
    uint8_t bytes[kHeaderBytes] = {};
    std::memcpy(bytes, kMagic, 8);
    putLe64(bytes + 8, header.volume.volumeSectors);
    putLe64(bytes + 16, header.volume.ntfsSerial);
    putLe32(bytes + 24, header.volume.bootCrc);
    putLe64(bytes + 32, header.records);
    putLe64(bytes + 40, header.sectors);
    putLe32(bytes + kHeaderCrcOffset, Crc32(bytes, kHeaderCrcOffset));
    Emit(bytes, sizeof bytes, nullptr);
}

void StreamWriter::WriteRecord(uint64_t sector, uint32_t count, uint32_t flags, const uint8_t* crcPairs,
                               const uint8_t* old) {
    uint8_t head[kRecordHeadBytes];
    putLe64(head, sector);
    putLe32(head + 8, count);
    putLe32(head + 12, flags);
    uint32_t crc = 0;
    Emit(head, sizeof head, &crc);
    if (!(flags & kFreeZeros))
        Emit(crcPairs, size_t{count} * 8, &crc);
    if (flags & kPacked) {
        EmitPacked(old, count, &crc);
    } else if (!(flags & kOldIsZeros)) {
        // The old sectors' checksums are in the pairs already: the record's
        // checksum goes on from them instead of reading the sectors again.
        static const Crc32Shift kOverSector(kSectorBytes);
        Emit(old, size_t{count} * kSectorBytes, nullptr);
        for (uint32_t i = 0; i < count; ++i)
            crc = kOverSector.Apply(crc) ^ le32(crcPairs + size_t{i} * 8);
    }
    uint8_t tail[kRecordCrcBytes];
    putLe32(tail, crc);
    Emit(tail, sizeof tail, nullptr);
    chain_ = Crc32(tail, sizeof tail, chain_);
    ++records_;
    sectors_ += count;
}

void StreamWriter::WriteTrailer() {
    uint8_t trailer[kTrailerBytes] = {};
    std::memcpy(trailer, kEndMagic, 8);
    putLe32(trailer + 8, chain_);
    Emit(trailer, sizeof trailer, nullptr);
}

Header StreamReader::ReadHeader() {
    source_.Rewind();
    read_ = 0;
    sectorsRead_ = 0;
    chain_ = 0;
    uint8_t bytes[kHeaderBytes];
    if (!source_.Read(bytes, sizeof bytes) || std::memcmp(bytes, kMagic, 8) != 0)
        throw Damaged{"no undo header"};
    if (Crc32(bytes, kHeaderCrcOffset) != le32(bytes + kHeaderCrcOffset))
        throw Damaged{"header checksum"};
    if (le32(bytes + 28) != 0 || !AllZero(bytes + 48, kHeaderCrcOffset - 48))
        throw Damaged{"a header that is not one"};
    header_.volume.volumeSectors = le64(bytes + 8);
    header_.volume.ntfsSerial = le64(bytes + 16);
    header_.volume.bootCrc = le32(bytes + 24);
    header_.records = le64(bytes + 32);
    header_.sectors = le64(bytes + 40);
    return header_;
}

uint32_t StreamReader::ReadPacked(uint8_t* sector, uint32_t crc) {
    uint8_t mask[8];
    if (!source_.Read(mask, sizeof mask))
        throw Damaged{"cut short"};
    crc = Crc32(mask, sizeof mask, crc);
    const uint64_t words = le64(mask);
    std::memset(sector, 0, kSectorBytes);
    for (uint32_t word = 0; word < kSectorBytes / 8; ++word) {
        if (!(words >> word & 1))
            continue;
        if (!source_.Read(sector + word * 8, 8))
            throw Damaged{"cut short"};
        crc = Crc32(sector + word * 8, 8, crc);
    }
    return crc;
}

bool StreamReader::Next(Record* record) {
    if (read_ == header_.records) {
        uint8_t trailer[kTrailerBytes];
        if (!source_.Read(trailer, sizeof trailer) || std::memcmp(trailer, kEndMagic, 8) != 0 ||
            le32(trailer + 8) != chain_ || le32(trailer + 12) != 0 || !source_.AtEnd())
            throw Damaged{"trailer"};
        if (sectorsRead_ != header_.sectors)
            throw Damaged{"records that do not add up to the header's count"};
        return false;
    }
    uint8_t head[kRecordHeadBytes];
    if (!source_.Read(head, sizeof head))
        throw Damaged{"cut short"};
    record->sector = le64(head);
    record->count = le32(head + 8);
    record->flags = le32(head + 12);
    const uint32_t known = kOldIsZeros | kFreeZeros | kPacked;
    const bool freeWithoutZeros = record->FreeZeros() && !record->Zeros();
    const bool packedZeros = (record->flags & kPacked) && record->Zeros();
    if (record->count == 0 || record->count > kMaxRecordSectors || (record->flags & ~known) != 0 ||
        freeWithoutZeros || packedZeros)
        throw Damaged{"a record that is not one"};
    const uint64_t volumeSectors = header_.volume.volumeSectors;
    if (record->sector >= volumeSectors || record->count > volumeSectors - record->sector)
        throw Damaged{"a run outside the volume"};
    uint32_t crc = Crc32(head, sizeof head);
    record->crcs.resize(record->FreeZeros() ? 0 : size_t{record->count} * 8);
    record->old.resize(record->Zeros() ? 0 : size_t{record->count} * kSectorBytes);
    if (!record->crcs.empty()) {
        if (!source_.Read(record->crcs.data(), record->crcs.size()))
            throw Damaged{"cut short"};
        crc = Crc32(record->crcs.data(), record->crcs.size(), crc);
    }
    if (record->flags & kPacked) {
        for (uint32_t i = 0; i < record->count; ++i)
            crc = ReadPacked(&record->old[size_t{i} * kSectorBytes], crc);
    } else if (!record->old.empty()) {
        if (!source_.Read(record->old.data(), record->old.size()))
            throw Damaged{"cut short"};
        crc = Crc32(record->old.data(), record->old.size(), crc);
    }
    uint8_t tail[kRecordCrcBytes];
    if (!source_.Read(tail, sizeof tail))
        throw Damaged{"cut short"};
    if (le32(tail) != crc)
        throw Damaged{"record checksum"};
    chain_ = Crc32(tail, sizeof tail, chain_);
    ++read_;
    sectorsRead_ += record->count;
    return true;
}

}  // namespace undo
