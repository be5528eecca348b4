#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// How the report's contents view shows a file: as text when its start looks
// like text, else as a hex dump. Both functions look at the file's bytes as
// if they were followed by zero bytes: the view reads into a zero-filled
// buffer, and the padding takes part in the decision and in the last line.

// The first bytes examined by LooksLikeText.
constexpr size_t kTextProbeBytes = 100;

// True when fewer than 5 of the first 100 bytes (zero padding included) are
// outside printable ASCII and tab, line feed, vertical tab, form feed and
// carriage return. So any file shorter than 96 bytes is shown as hex.
bool LooksLikeText(const uint8_t* data, size_t size);

// Lines of 16 bytes: "0x%08x: ", four little-endian 32-bit groups "%08x ",
// the 16 bytes as characters ('.' outside 0x20..0x7E), CR LF. There are
// size / 16 + 1 lines, the last completed from zero padding, and one more
// CR LF at the end.
std::string FormatHexDump(const uint8_t* data, size_t size);
