#include "engine/ntfs/CompactRecords.h"

#include <algorithm>
#include <cstring>

#include "engine/ntfs/Layout.h"

using namespace ntfs;

namespace {

// The update sequence number a record carries at 0x30's first word: the
// value of every 512-byte piece's last word.
bool SequenceNumber(const uint8_t* record, size_t length, uint16_t* usn) {
    if (length < kRecordUsaOffset + 2)
        return false;
    const uint16_t usaOffset = Le16(record + kRecordUsaOffset);
    if (size_t{usaOffset} + 2 > length)
        return false;
    *usn = Le16(record + usaOffset);
    return true;
}

}  // namespace

void CompactRecords::Reset(uint64_t records, uint32_t recordSize) {
    recordSize_ = recordSize;
    bytes_.clear();
    offset_.assign(records, kNotStored);
    length_.assign(records, 0);
}

// Past the kept part, a record must be zeros with the sequence number at
// each piece's end: the part is cut back only over such bytes.
size_t CompactRecords::KeptLength(const std::vector<uint8_t>& bytes) const {
    uint16_t usn = 0;
    if (!SequenceNumber(bytes.data(), bytes.size(), &usn))
        return bytes.size();
    size_t length = bytes.size();
    while (length > 0) {
        if (length % kUpdateSequenceStride == 0) {
            if (length < 2 || Le16(bytes.data() + length - 2) != usn)
                break;
            length -= 2;
        } else if (bytes[length - 1] == 0) {
            --length;
        } else {
            break;
        }
    }
    return length;
}

void CompactRecords::Store(uint64_t record, const std::vector<uint8_t>& bytes) {
    size_t length = KeptLength(bytes);
    const size_t at = bytes_.size();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    offset_[record] = at;
    length_[record] = static_cast<uint16_t>(length);
    // The record must come back as it was given; kept whole otherwise.
    std::vector<uint8_t> again(recordSize_);
    Expand(record, again.data());
    if (again != bytes) {
        bytes_.resize(at);
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        length_[record] = static_cast<uint16_t>(bytes.size());
    }
}

void CompactRecords::Expand(uint64_t record, uint8_t* out) const {
    std::memset(out, 0, recordSize_);
    if (!Stored(record))
        return;
    const size_t length = length_[record];
    std::memcpy(out, bytes_.data() + offset_[record], length);
    uint16_t usn = 0;
    if (length == recordSize_ || !SequenceNumber(out, length, &usn))
        return;
    for (size_t end = kUpdateSequenceStride; end <= recordSize_; end += kUpdateSequenceStride)
        if (end - 2 >= length)
            PutLe16(out + end - 2, usn);
}

uint16_t CompactRecords::Flags(uint64_t record) const {
    if (!Stored(record) || length_[record] < kRecordFlags + 2)
        return 0;
    return Le16(bytes_.data() + offset_[record] + kRecordFlags);
}

void CompactRecords::CopyOut(uint64_t byteOffset, uint8_t* out, size_t length) const {
    std::vector<uint8_t> record(recordSize_);
    while (length > 0) {
        const uint64_t number = byteOffset / recordSize_;
        const size_t within = static_cast<size_t>(byteOffset % recordSize_);
        const size_t part = std::min<size_t>(length, recordSize_ - within);
        if (number < offset_.size()) {
            Expand(number, record.data());
            std::memcpy(out, record.data() + within, part);
        } else {
            std::memset(out, 0, part);
        }
        out += part;
        byteOffset += part;
        length -= part;
    }
}

size_t CompactRecords::MemoryBytes() const {
    return bytes_.capacity() + offset_.capacity() * sizeof(uint64_t) + length_.capacity() * sizeof(uint16_t);
}
