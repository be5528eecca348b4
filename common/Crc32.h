#pragma once
#include <cstddef>
#include <cstdint>

// CRC-32 as in ZIP and PNG (reflected polynomial 0xEDB88320); pass the
// previous result to continue over more bytes.
uint32_t Crc32(const void* bytes, size_t length, uint32_t previous = 0);
