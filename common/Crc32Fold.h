#pragma once
#include <cstddef>
#include <cstdint>

// CRC-32 (the same function as Crc32) by carry-less multiplication, on
// processors that have it (x86's PCLMULQDQ): four 16-byte lanes folded 64
// bytes a step, several times as fast as zlib's tables on 512-byte sectors,
// which undo data checksums by the megabyte.
//
// Continues *crc over the longest prefix of bytes that is a multiple of 16
// bytes and returns its length: 0, with *crc unchanged, for fewer than 64
// bytes or where the processor cannot.
size_t Crc32Fold(const uint8_t* bytes, size_t length, uint32_t* crc);
