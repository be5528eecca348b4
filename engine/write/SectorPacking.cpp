#include "engine/write/SectorPacking.h"

#include <cstring>

#include "engine/fat32/Layout.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define VZ_PACK_WIDE 1
#endif

namespace undo {

namespace {

const uint32_t kWords = 64;

#ifdef VZ_PACK_WIDE

// Eight words a step: which of them are not zero, and those moved together
// to the front of the vector, stored whole. The next step stores over the
// words past them, and the last ends at most kPackedSectorMax bytes in.
__attribute__((target("avx512f"))) size_t PackSectorWide(const uint8_t* sector, uint8_t* out) {
    uint64_t mask = 0;
    size_t used = 8;
    for (uint32_t step = 0; step < kWords / 8; ++step) {
        const __m512i words = _mm512_loadu_si512(sector + step * 64);
        const __mmask8 kept = _mm512_test_epi64_mask(words, words);
        _mm512_storeu_si512(out + used, _mm512_maskz_compress_epi64(kept, words));
        used += 8 * static_cast<size_t>(__builtin_popcount(kept));
        mask |= uint64_t{kept} << (step * 8);
    }
    fat32::putLe64(out, mask);
    return used;
}

__attribute__((target("avx512f"))) size_t PackedSectorBytesWide(const uint8_t* sector) {
    size_t words = 0;
    for (uint32_t step = 0; step < kWords / 8; ++step) {
        const __m512i eight = _mm512_loadu_si512(sector + step * 64);
        words += static_cast<size_t>(__builtin_popcount(_mm512_test_epi64_mask(eight, eight)));
    }
    return 8 + words * 8;
}

bool CanPackWide() {
    static const bool can = __builtin_cpu_supports("avx512f");
    return can;
}

#endif

}  // namespace

// Every word is stored and the end moves on past it only when it is not
// zero: no branch on the data, which is as often zeros as not.
size_t PackSectorByWords(const uint8_t* sector, uint8_t* out) {
    uint64_t mask = 0;
    size_t used = 8;
    for (uint32_t word = 0; word < kWords; ++word) {
        uint64_t value;
        std::memcpy(&value, sector + word * 8, 8);
        std::memcpy(out + used, &value, 8);
        const uint64_t kept = value != 0;
        mask |= kept << word;
        used += kept * 8;
    }
    fat32::putLe64(out, mask);
    return used;
}

size_t PackedSectorBytesByWords(const uint8_t* sector) {
    size_t words = 0;
    for (uint32_t word = 0; word < kWords; ++word) {
        uint64_t value;
        std::memcpy(&value, sector + word * 8, 8);
        words += value != 0;
    }
    return 8 + words * 8;
}

size_t PackSector(const uint8_t* sector, uint8_t* out) {
#ifdef VZ_PACK_WIDE
    if (CanPackWide())
        return PackSectorWide(sector, out);
#endif
    return PackSectorByWords(sector, out);
}

size_t PackedSectorBytes(const uint8_t* sector) {
#ifdef VZ_PACK_WIDE
    if (CanPackWide())
        return PackedSectorBytesWide(sector);
#endif
    return PackedSectorBytesByWords(sector);
}

}  // namespace undo
