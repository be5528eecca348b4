#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-16 (one code unit per wchar_t) and UTF-8, with every malformed sequence
// read as U+FFFD so that text from disk never fails a conversion.

// Reads the code point at *index and moves *index past it.
uint32_t DecodeUtf16Surrogate(const wchar_t* units, size_t length, size_t* index);
uint32_t DecodeUtf16Surrogate(const char16_t* units, size_t length, size_t* index);
template <typename Unit>
inline uint32_t DecodeUtf16(const Unit* units, size_t length, size_t* index) {
    // Names are read a character at a time, and nearly every one is a
    // single unit outside the surrogate range.
    const uint32_t unit = static_cast<uint32_t>(units[*index]) & 0xFFFF;
    if (unit < 0xD800 || unit > 0xDFFF) {
        ++*index;
        return unit;
    }
    return DecodeUtf16Surrogate(units, length, index);
}
uint32_t DecodeUtf8(const char* bytes, size_t length, size_t* index);
// Writes 1 to 4 bytes and returns how many.
size_t EncodeUtf8(uint32_t codePoint, char* out);

std::string Utf16ToUtf8(const wchar_t* units, size_t length);
std::wstring Utf8ToUtf16(const char* bytes, size_t length);

// The same code units as wide text, for messages and logs (names are kept as
// char16_t, which is half a Linux wchar_t), and back.
std::wstring Utf16ToWide(std::u16string_view units);
std::u16string WideToUtf16(std::wstring_view units);
