#include "common/Crc32.h"

namespace {

struct Crc32Table {
    uint32_t entry[256];
    Crc32Table() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            entry[i] = value;
        }
    }
};

}  // namespace

uint32_t Crc32(const void* bytes, size_t length, uint32_t previous) {
    static const Crc32Table table;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t crc = ~previous;
    for (size_t i = 0; i < length; ++i)
        crc = table.entry[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
