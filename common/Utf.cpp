#include "common/Utf.h"

namespace {
const uint32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A surrogate at *index: a pair, or U+FFFD for one alone.
template <typename Unit>
uint32_t DecodeSurrogate(const Unit* units, size_t length, size_t* index) {
    uint32_t unit = static_cast<uint32_t>(units[*index]) & 0xFFFF;
    ++*index;
    if (IsHighSurrogate(unit) && *index < length) {
        uint32_t low = static_cast<uint32_t>(units[*index]) & 0xFFFF;
        if (IsLowSurrogate(low)) {
            ++*index;
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
        return kReplacement;
    return unit;
}

}  // namespace

uint32_t DecodeUtf16Surrogate(const wchar_t* units, size_t length, size_t* index) {
    return DecodeSurrogate(units, length, index);
}

uint32_t DecodeUtf16Surrogate(const char16_t* units, size_t length, size_t* index) {
    return DecodeSurrogate(units, length, index);
}

std::wstring Utf16ToWide(std::u16string_view units) { return std::wstring(units.begin(), units.end()); }

std::u16string WideToUtf16(std::wstring_view units) {
    std::u16string text(units.size(), u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        text[i] = static_cast<char16_t>(units[i]);
    return text;
}

uint32_t DecodeUtf8(const char* bytes, size_t length, size_t* index) {
    uint32_t lead = static_cast<unsigned char>(bytes[*index]);
    ++*index;
    if (lead < 0x80)
        return lead;
    size_t extra;
    uint32_t codePoint;
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (size_t i = 0; i < extra; ++i) {
        if (*index >= length)
            return kReplacement;
        uint32_t next = static_cast<unsigned char>(bytes[*index]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        ++*index;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || IsHighSurrogate(codePoint) ||
        IsLowSurrogate(codePoint))
        return kReplacement;
    return codePoint;
}

size_t EncodeUtf8(uint32_t codePoint, char* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

std::string Utf16ToUtf8(const wchar_t* units, size_t length) {
    std::string text;
    size_t index = 0;
    while (index < length) {
        char bytes[4];
        text.append(bytes, EncodeUtf8(DecodeUtf16(units, length, &index), bytes));
    }
    return text;
}

std::wstring Utf8ToUtf16(const char* bytes, size_t length) {
    std::wstring text;
    size_t index = 0;
    while (index < length) {
        uint32_t codePoint = DecodeUtf8(bytes, length, &index);
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            text.push_back(static_cast<wchar_t>(0xD800 + (codePoint >> 10)));
            text.push_back(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            text.push_back(static_cast<wchar_t>(codePoint));
        }
    }
    return text;
}
