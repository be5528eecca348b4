/*
 * Narrow text here is UTF-8, so the string conversions hand over to the UTF helpers, and
 * WideToLocaleNarrow re-encodes one code point at a time into the caller's buffer.
 */
#include "common/TextConv.h"

#include "common/Utf.h"

std::string WideToAnsi(const std::wstring& text) { return Utf16ToUtf8(text.data(), text.size()); }

std::wstring AnsiToWide(const std::string& text) { return Utf8ToUtf16(text.data(), text.size()); }

size_t WideToLocaleNarrow(const wchar_t* text, char* buffer, size_t capacity) {
    if (capacity == 0)
        return 0;
    size_t used = 0;
    size_t length = 0;
    while (text[length])
        ++length;
    size_t index = 0;
    while (index < length) {
        char one[4];
        size_t bytes = EncodeUtf8(DecodeUtf16(text, length, &index), one);
        // Zero capacity has already returned, so capacity - 1 cannot wrap.
        if (used + bytes > capacity - 1)
            break;
        for (size_t i = 0; i < bytes; ++i)
            buffer[used++] = one[i];
    }
    buffer[used] = '\0';
    return used;
}
