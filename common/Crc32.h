#pragma once
#include <cstddef>
#include <cstdint>

// CRC-32 as in ZIP and PNG (reflected polynomial 0xEDB88320); pass the
// previous result to continue over more bytes.
uint32_t Crc32(const void* bytes, size_t length, uint32_t previous = 0);

// Moves a CRC-32 over `bytes` further bytes without reading them: the CRC-32
// of A followed by B is Shift(bytes of B).Apply(CRC of A) ^ CRC of B. Lets a
// checksum over a run of sectors be made from the sectors' own checksums.
class Crc32Shift {
public:
    explicit Crc32Shift(uint64_t bytes);
    uint32_t Apply(uint32_t crc) const;

private:
    Crc32Shift() {}
    Crc32Shift Then(const Crc32Shift& next) const;  // this, followed by next
    uint32_t ApplyBits(uint32_t crc) const;

    // The operator as a 32 x 32 matrix over GF(2): column n is the image of
    // bit n; and, to apply it a byte at a time, the image of every value of
    // each of the four bytes.
    uint32_t column_[32];
    uint32_t byte_[4][256];
};
