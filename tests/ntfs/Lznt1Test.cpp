// The LZNT1 decompressor on hand-made streams: the worked example of the
// public format description, chunk framing, and damaged streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ntfs/Lznt1.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const size_t kUnit = 4 * ntfs::kLznt1ChunkBytes;

Bytes Decompress(const Bytes& stream, bool* ok, size_t outLength = kUnit) {
    Bytes out(outLength, 0xEE);
    *ok = ntfs::DecompressLznt1(stream.data(), stream.size(), out.data(), out.size());
    return out;
}

bool AllZero(const Bytes& bytes, size_t from) {
    for (size_t i = from; i < bytes.size(); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// The compressed example of [MS-XCA] 3.3: 59 bytes standing for a 142-byte
// string, with references that overlap what they write.
TEST(Lznt1, DecodesThePublishedExample) {
    const Bytes stream = {
        0x38, 0xb0, 0x88, 0x46, 0x23, 0x20, 0x00, 0x20, 0x47, 0x20, 0x41, 0x00, 0x10, 0xa2, 0x47,
        0x01, 0xa0, 0x45, 0x20, 0x44, 0x00, 0x08, 0x45, 0x01, 0x50, 0x79, 0x00, 0xc0, 0x45, 0x20,
        0x05, 0x24, 0x13, 0x88, 0x05, 0xb4, 0x02, 0x4a, 0x44, 0xef, 0x03, 0x58, 0x02, 0x8c, 0x09,
        0x16, 0x01, 0x48, 0x45, 0x00, 0xbe, 0x00, 0x9e, 0x00, 0x04, 0x01, 0x18, 0x90, 0x00};
    const std::string expected =
        "F# F# G A A G F# E D D E F# F# E E F# F# G A A G F# E D D E F# E D D E E F# D E F# G F# D E F# G "
        "F# E D E A F# F# G A A G F# E D D E F# E D D";
    bool ok = false;
    const Bytes out = Decompress(stream, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(expected, std::string(out.begin(), out.begin() + expected.size()));
    EXPECT_EQ(0, out[expected.size()]) << "the string's terminator";
    EXPECT_TRUE(AllZero(out, expected.size())) << "the rest of the unit reads as zeros";
}

// A stored chunk, then a compressed one whose only token repeats one byte far
// past itself (offset 1, length 4098 - 4096 limits): each chunk is 4096 bytes
// of the unit whatever its body's size.
TEST(Lznt1, EveryChunkStandsForFourKilobytes) {
    Bytes stream = {0xFF, 0x3F};  // stored, 4096 body bytes
    for (size_t i = 0; i < ntfs::kLznt1ChunkBytes; ++i)
        stream.push_back(static_cast<uint8_t>(i * 7));
    // Compressed, 4 body bytes: flags 0b10, literal 'x', token offset 1 length 18.
    const Bytes second = {0x03, 0xB0, 0x02, 'x', 0x0F, 0x00};
    stream.insert(stream.end(), second.begin(), second.end());
    stream.push_back(0);
    stream.push_back(0);
    stream.push_back(0x55);  // after the end marker: never read

    bool ok = false;
    const Bytes out = Decompress(stream, &ok);
    ASSERT_TRUE(ok);
    for (size_t i = 0; i < ntfs::kLznt1ChunkBytes; ++i)
        ASSERT_EQ(static_cast<uint8_t>(i * 7), out[i]) << i;
    const size_t second_start = ntfs::kLznt1ChunkBytes;
    EXPECT_EQ(std::string(19, 'x'), std::string(out.begin() + second_start, out.begin() + second_start + 19));
    EXPECT_TRUE(AllZero(out, second_start + 19));
}

TEST(Lznt1, RefusesDamagedStreams) {
    const struct {
        const char* why;
        Bytes stream;
        size_t outLength;
    } kCases[] = {
        {"header without the signature", {0x03, 0x80, 0x00, 'a', 'b', 'c', 'd'}, kUnit},
        {"body runs past the input", {0x10, 0xB0, 0x00, 'a'}, kUnit},
        {"reference before any output", {0x02, 0xB0, 0x01, 0x00, 0x00}, kUnit},
        {"reference before the chunk start", {0x03, 0xB0, 0x02, 'a', 0x00, 0x10}, kUnit},
        {"token cut in half", {0x02, 0xB0, 0x02, 'a', 0x00}, kUnit},
        {"copy past the chunk's 4096 bytes", {0x03, 0xB0, 0x02, 'a', 0xFF, 0x0F}, kUnit},
        {"more chunks than the unit holds", {0x00, 0xB0, 0x00, 0x00, 0xB0, 0x00}, ntfs::kLznt1ChunkBytes},
    };
    for (const auto& c : kCases) {
        bool ok = true;
        Decompress(c.stream, &ok, c.outLength);
        EXPECT_FALSE(ok) << c.why;
    }
}

TEST(Lznt1, EmptyOrEndedStreamIsAllZeros) {
    for (const Bytes& stream : {Bytes{}, Bytes{0x00}, Bytes{0x00, 0x00, 0x38, 0xB0}}) {
        bool ok = false;
        const Bytes out = Decompress(stream, &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(AllZero(out, 0));
    }
}

}  // namespace
