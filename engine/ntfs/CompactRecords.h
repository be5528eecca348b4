#pragma once
// The records of a new $MFT, each kept to the bytes it uses. A finished
// record is zeros past its attributes but for the update sequence number
// in the last word of every 512 bytes; those are put back when the record
// goes to disk, so that a volume of many files does not hold a whole record
// (1 KiB, or 4 KiB on 4096-byte sectors) for each file while it is planned.
#include <cstddef>
#include <cstdint>
#include <vector>

class CompactRecords {
public:
    void Reset(uint64_t records, uint32_t recordSize);
    // bytes: one finished record (update sequence applied), recordSize long.
    void Store(uint64_t record, const std::vector<uint8_t>& bytes);
    bool Stored(uint64_t record) const { return offset_[record] != kNotStored; }
    uint16_t Flags(uint64_t record) const;  // the header's flags
    // Bytes of the records laid end to end, as $MFT holds them; a record not
    // stored reads as zeros.
    void CopyOut(uint64_t byteOffset, uint8_t* out, size_t length) const;
    uint64_t TotalBytes() const { return offset_.size() * recordSize_; }
    size_t MemoryBytes() const;

private:
    static constexpr uint64_t kNotStored = ~uint64_t{0};
    // Expands one record into out (recordSize bytes).
    void Expand(uint64_t record, uint8_t* out) const;
    size_t KeptLength(const std::vector<uint8_t>& bytes) const;

    uint32_t recordSize_ = 0;
    std::vector<uint8_t> bytes_;      // the kept part of each record, in the order stored
    std::vector<uint64_t> offset_;    // per record: where its kept part starts in bytes_
    std::vector<uint16_t> length_;    // per record: how long it is (at most 64 KiB)
};
