/*
 * Judges a byte buffer as text or not, and renders one as a hex dump. Reads go through one bounds
 * check that yields 0 past the end, so both functions can run to fixed lengths without touching
 * memory beyond size.
 */
#include "report/FileContents.h"

#include <cstdio>

namespace {

uint8_t PaddedByte(const uint8_t* data, size_t size, size_t offset) {
    return offset < size ? data[offset] : 0;
}

bool IsUsualTextByte(uint8_t byte) {
    return (byte >= 0x20 && byte <= 0x7E) || (byte >= '\t' && byte <= '\r');
}

}  // namespace

bool LooksLikeText(const uint8_t* data, size_t size) {
    // Padding counts as unusual: 95 letters leave 5 zeros and fail, 96 leave 4 and pass.
    int unusual = 0;
    for (size_t offset = 0; offset < kTextProbeBytes; ++offset)
        if (!IsUsualTextByte(PaddedByte(data, size, offset)))
            ++unusual;
    return unusual < 5;
}

std::string FormatHexDump(const uint8_t* data, size_t size) {
    const size_t lineCount = size / 16 + 1;
    std::string dump;
    // A line takes 12 + 4 * 9 + 16 + 2 = 66 characters, so the reserve covers the whole dump.
    dump.reserve(lineCount * 80 + 2);
    char field[16];
    for (size_t line = 0; line < lineCount; ++line) {
        const size_t lineOffset = line * 16;
        std::snprintf(field, sizeof field, "0x%08x: ", static_cast<unsigned>(lineOffset));
        dump += field;
        for (size_t group = 0; group < 4; ++group) {
            uint32_t value = 0;
            // The first byte lands in the low bits: 01 02 03 04 prints as 04030201.
            for (size_t i = 0; i < 4; ++i)
                value |= uint32_t{PaddedByte(data, size, lineOffset + group * 4 + i)} << (8 * i);
            std::snprintf(field, sizeof field, "%08x ", static_cast<unsigned>(value));
            dump += field;
        }
        for (size_t i = 0; i < 16; ++i) {
            const uint8_t byte = PaddedByte(data, size, lineOffset + i);
            dump += (byte >= 0x20 && byte <= 0x7E) ? static_cast<char>(byte) : '.';
        }
        dump += "\r\n";
    }
    dump += "\r\n";
    return dump;
}
