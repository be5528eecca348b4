#include "common/Crc32Fold.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>

namespace {

// The reflected polynomial's folding constants: x^(n) mod P for the
// distances folded (4 lanes of 128 bits, one lane, 64 bits, 32 bits), bit
// reflected, and Barrett's quotient and the polynomial for the last step.
const long long kFold4Low = 0x154442bd4, kFold4High = 0x1c6e41596;
const long long kFold1Low = 0x1751997d0, kFold1High = 0x0ccaa009e;
const long long kFold64 = 0x163cd6124;
const long long kPolynomial = 0x1db710641, kBarrett = 0x1f7011641;

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i lane, __m128i constants, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

__attribute__((target("pclmul,sse4.1"))) uint32_t FoldLanes(const uint8_t* p, size_t length, uint32_t crc) {
    const __m128i fold4 = _mm_set_epi64x(kFold4High, kFold4Low);
    const __m128i fold1 = _mm_set_epi64x(kFold1High, kFold1Low);
    const __m128i fold64 = _mm_set_epi64x(0, kFold64);
    const __m128i barrett = _mm_set_epi64x(kBarrett, kPolynomial);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    // The register starts inverted, as in zlib, and enters the first lane.
    __m128i lane0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i lane1 = Load(p + 16), lane2 = Load(p + 32), lane3 = Load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        lane0 = Fold(lane0, fold4, Load(p));
        lane1 = Fold(lane1, fold4, Load(p + 16));
        lane2 = Fold(lane2, fold4, Load(p + 32));
        lane3 = Fold(lane3, fold4, Load(p + 48));
    }
    __m128i x = Fold(lane0, fold1, lane1);
    x = Fold(x, fold1, lane2);
    x = Fold(x, fold1, lane3);
    for (; length >= 16; p += 16, length -= 16)
        x = Fold(x, fold1, Load(p));
    // 128 bits to 64, 64 to 32, then Barrett's reduction to the remainder.
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, fold1, 0x10), _mm_srli_si128(x, 8));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), fold64, 0x00), _mm_srli_si128(x, 4));
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x00);
    return ~static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(q, x), 1));
}

bool CanFold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}

}  // namespace

size_t Crc32Fold(const uint8_t* bytes, size_t length, uint32_t* crc) {
    if (length < 64 || !CanFold())
        return 0;
    const size_t folded = length & ~size_t{15};
    *crc = FoldLanes(bytes, folded, *crc);
    return folded;
}

#else

size_t Crc32Fold(const uint8_t*, size_t, uint32_t*) { return 0; }

#endif
