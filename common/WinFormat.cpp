/*
 * Turns printf-style arguments into a string by formatting into a temporary buffer and retrying
 * with one four times larger when the result may have been cut.
 */
#include "common/WinFormat.h"

#include <vector>

namespace {

template <typename Char, size_t (*VFormat)(Char*, size_t, const Char*, va_list)>
std::basic_string<Char> FormatToString(const Char* format, va_list args) {
    // Messages are short; grow once or twice for the rare long one.
    for (size_t capacity = 512; capacity <= (1u << 20); capacity *= 4) {
        std::vector<Char> buffer(capacity);
        va_list copy;
        // Formatting uses up a va_list, so each attempt needs its own copy.
        va_copy(copy, args);
        size_t written = VFormat(buffer.data(), capacity, format, copy);
        va_end(copy);
        // A count of capacity - 1 may mean cut text, so it is retried; after 524288 units the
        // result is empty.
        if (written + 1 < capacity)
            return std::basic_string<Char>(buffer.data(), written);
    }
    return std::basic_string<Char>();
}

}  // namespace

std::string FormatA(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatToString<char, VFormatA>(format, args);
    va_end(args);
    return text;
}

std::wstring FormatW(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = FormatToString<wchar_t, VFormatW>(format, args);
    va_end(args);
    return text;
}
