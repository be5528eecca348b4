#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// UTF-16 (one code unit per wchar_t) and UTF-8, with every malformed sequence
// read as U+FFFD so that text from disk never fails a conversion.

// Reads the code point at *index and moves *index past it.
uint32_t DecodeUtf16(const wchar_t* units, size_t length, size_t* index);
uint32_t DecodeUtf8(const char* bytes, size_t length, size_t* index);
// Writes 1 to 4 bytes and returns how many.
size_t EncodeUtf8(uint32_t codePoint, char* out);

std::string Utf16ToUtf8(const wchar_t* units, size_t length);
std::wstring Utf8ToUtf16(const char* bytes, size_t length);
