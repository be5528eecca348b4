/*
 * Checks how file bytes are judged to be text or binary from their first hundred, and how they are
 * rendered as a hex dump of sixteen bytes a line. In both cases short data is filled up with
 * zeros, and that filling decides several of the expected results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/FileContents.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Keeps empty lines, so "a\r\n\r\n" gives "a" and "". A rest without CR LF is left out of the
// result and fails the check, because start then stops short of the size.
std::vector<std::string> Lines(const std::string& dump) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = dump.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(dump.substr(start, end - start));
    EXPECT_EQ(start, dump.size()) << "every line ends in CR LF";
    return lines;
}

// The limit lies between 4 and 5 unusual bytes in 100. The 50-byte case brings 50 padding zeros,
// so it fails however plain its text is.
TEST(LooksLikeText, CountsUnusualBytesInTheFirstHundredIncludingPadding) {
    const struct {
        const char* why;
        std::vector<uint8_t> bytes;
        bool text;
    } kCases[] = {
        {"96 letters: the 4 padding zeros are too few to matter", Bytes(std::string(96, 'a')), true},
        {"95 letters: 5 padding zeros make it binary", Bytes(std::string(95, 'a')), false},
        {"a 50-byte text file is shown as hex", Bytes(std::string(48, 'x') + "\r\n"), false},
        {"tab, LF, VT, FF and CR are usual", Bytes(std::string(95, 'a') + "\t\n\v\f\r"), true},
        {"4 bytes above 0x7E in 100 are tolerated", Bytes(std::string(96, 'a') + "\x80\xff\xe9\x7f"), true},
        {"5 bytes above 0x7E in 100 are not", Bytes(std::string(95, 'a') + "\x80\xff\xe9\xc0\xa0"), false},
        {"bytes after the first 100 are not looked at", Bytes(std::string(100, 'a') + std::string(50, '\0')), true},
        {"an empty buffer is all padding", {}, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(LooksLikeText(c.bytes.data(), c.bytes.size()), c.text) << c.why;
}

TEST(FormatHexDump, SixteenBinaryBytesGiveTwoLinesTheSecondFromPadding) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; ++i)
        bytes.push_back(static_cast<uint8_t>(i == 5 ? 'A' : i * 0x11));
    // Each group shows four bytes as a little-endian number: 44 41 66 77 becomes 77664144. The
    // right column keeps the byte order, with dots for unprintable bytes. Sixteen bytes give 16 /
    // 16 + 1 = 2 lines, so the second is padding alone.
    EXPECT_EQ(FormatHexDump(bytes.data(), bytes.size()),
              "0x00000000: 33221100 77664144 bbaa9988 ffeeddcc ..\"3DAfw........\r\n"
              "0x00000010: 00000000 00000000 00000000 00000000 ................\r\n"
              "\r\n");
}

TEST(FormatHexDump, LastLineIsCompletedFromPaddingAndOffsetsCount) {
    const std::string text = "The quick brown fox jumps over the lazy dog 123456";  // 50 bytes
    ASSERT_EQ(text.size(), 50u);
    const std::vector<uint8_t> bytes = Bytes(text);
    const std::vector<std::string> lines = Lines(FormatHexDump(bytes.data(), bytes.size()));
    ASSERT_EQ(lines.size(), 5u);  // 50 / 16 + 1 lines and the closing empty line
    EXPECT_EQ(lines[0], "0x00000000: 20656854 63697571 7262206b 206e776f The quick brown ");
    // Offset 0x30 is 48, so this line holds bytes 48 and 49, '5' (0x35) and '6' (0x36), and 14
    // zeros.
    EXPECT_EQ(lines[3], "0x00000030: 00003635 00000000 00000000 00000000 56..............");
    EXPECT_EQ(lines[4], "");
}

}  // namespace
