#include "common/Crc32.h"

#include <zlib.h>

#include <climits>

#include "common/Crc32Fold.h"

// zlib's CRC-32 is the same function, and reads several bytes a step: undo
// data checksums every sector a conversion writes over, megabytes of them.
// Where the processor multiplies without carries, most of the bytes are
// folded instead (Crc32Fold.h), zlib taking the tail.
uint32_t Crc32(const void* bytes, size_t length, uint32_t previous) {
    const Bytef* p = static_cast<const Bytef*>(bytes);
    uint32_t folded = previous;
    const size_t done = Crc32Fold(p, length, &folded);
    p += done;
    length -= done;
    uLong crc = folded;
    while (length > 0) {
        const uInt step = length > UINT_MAX ? UINT_MAX : static_cast<uInt>(length);
        crc = crc32(crc, p, step);
        p += step;
        length -= step;
    }
    return static_cast<uint32_t>(crc);
}

uint32_t Crc32Shift::ApplyBits(uint32_t crc) const {
    uint32_t result = 0;
    for (int n = 0; crc != 0; ++n, crc >>= 1)
        if (crc & 1)
            result ^= column_[n];
    return result;
}

uint32_t Crc32Shift::Apply(uint32_t crc) const {
    return byte_[0][crc & 0xFF] ^ byte_[1][(crc >> 8) & 0xFF] ^ byte_[2][(crc >> 16) & 0xFF] ^ byte_[3][crc >> 24];
}

Crc32Shift Crc32Shift::Then(const Crc32Shift& next) const {
    Crc32Shift both;
    for (int n = 0; n < 32; ++n)
        both.column_[n] = next.ApplyBits(column_[n]);
    return both;
}

Crc32Shift::Crc32Shift(uint64_t bytes) {
    // One zero bit into the reflected register: shift right, and fold the
    // bit that falls out back in with the polynomial.
    Crc32Shift power;
    power.column_[0] = 0xEDB88320u;
    for (int n = 1; n < 32; ++n)
        power.column_[n] = 1u << (n - 1);
    power = power.Then(power);  // 2 bits
    power = power.Then(power);  // 4 bits
    power = power.Then(power);  // one byte
    for (int n = 0; n < 32; ++n)
        column_[n] = 1u << n;
    for (; bytes != 0; bytes >>= 1) {
        if (bytes & 1)
            *this = Then(power);
        power = power.Then(power);
    }
    for (int k = 0; k < 4; ++k)
        for (uint32_t value = 0; value < 256; ++value)
            byte_[k][value] = ApplyBits(value << (8 * k));
}
