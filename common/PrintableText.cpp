#include "common/PrintableText.h"

#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence at text[0] (1 to 4), or 0
// when it is malformed (a stray continuation byte, an overlong form, a
// surrogate, past U+10FFFF, or cut short).
size_t Utf8SequenceLength(const unsigned char* text, size_t length) {
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;
    size_t extra;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        if (lead == 0xE0)
            low = 0xA0;  // overlong below
        if (lead == 0xED)
            high = 0x9F;  // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // past U+10FFFF above
    } else {
        return 0;
    }
    if (extra >= length)
        return 0;
    if (text[1] < low || text[1] > high)
        return 0;
    for (size_t i = 2; i <= extra; ++i)
        if (text[i] < 0x80 || text[i] > 0xBF)
            return 0;
    return extra + 1;
}

// The escape of one byte, into out (at least 5 bytes); returns its length.
size_t EscapeByte(unsigned char byte, char* out) {
    static const char kNamed[] = "abtnvfr";  // 0x07 to 0x0D
    out[0] = '\\';
    if (byte >= 0x07 && byte <= 0x0D) {
        out[1] = kNamed[byte - 0x07];
        return 2;
    }
    out[1] = static_cast<char>('0' + (byte >> 6));
    out[2] = static_cast<char>('0' + ((byte >> 3) & 7));
    out[3] = static_cast<char>('0' + (byte & 7));
    return 4;
}

bool IsC0OrDel(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

size_t EscapeControlsInto(const char* text, size_t length, bool utf8, bool keepLineFeeds, char* out,
                          size_t capacity) {
    if (capacity == 0)
        return 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t used = 0;
    for (size_t at = 0; at < length;) {
        char piece[16];
        size_t pieceLength = 0;
        size_t taken = 1;
        if (IsC0OrDel(bytes[at]) && !(keepLineFeeds && bytes[at] == '\n')) {
            pieceLength = EscapeByte(bytes[at], piece);
        } else if (!utf8 || bytes[at] < 0x80) {
            piece[0] = static_cast<char>(bytes[at]);
            pieceLength = 1;
        } else {
            taken = Utf8SequenceLength(bytes + at, length - at);
            const bool c1 = taken == 2 && bytes[at] == 0xC2 && bytes[at + 1] <= 0x9F;
            if (taken == 0 || c1) {
                // A malformed sequence is escaped a byte at a time, so the
                // next well-formed character after it is kept.
                if (taken == 0)
                    taken = 1;
                for (size_t i = 0; i < taken; ++i)
                    pieceLength += EscapeByte(bytes[at + i], piece + pieceLength);
            } else {
                for (size_t i = 0; i < taken; ++i)
                    piece[i] = static_cast<char>(bytes[at + i]);
                pieceLength = taken;
            }
        }
        if (used + pieceLength > capacity - 1)
            break;
        for (size_t i = 0; i < pieceLength; ++i)
            out[used++] = piece[i];
        at += taken;
    }
    out[used] = '\0';
    return used;
}

namespace {

std::string Escaped(const std::string& text, bool utf8, bool keepLineFeeds) {
    // At most four bytes for every byte of the text.
    std::string out(text.size() * 4 + 1, '\0');
    out.resize(EscapeControlsInto(text.data(), text.size(), utf8, keepLineFeeds, &out[0], out.size()));
    return out;
}

}  // namespace

std::string EscapeControls(const std::string& text, bool utf8) { return Escaped(text, utf8, false); }

std::string EscapeControlsKeepingLines(const std::string& text) { return Escaped(text, true, true); }

std::wstring ShowControls(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t unit = static_cast<uint32_t>(text[i]) & 0xFFFF;
        if (unit == '\r' || unit == '\n') {
            out.push_back(text[i]);
        } else if (unit < 0x20) {
            out.push_back(static_cast<wchar_t>(0x2400 + unit));
        } else if (unit == 0x7F) {
            out.push_back(static_cast<wchar_t>(0x2421));
        } else if (unit >= 0x80 && unit <= 0x9F) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                   (static_cast<uint32_t>(text[i + 1]) & 0xFFFF) >= 0xDC00 &&
                   (static_cast<uint32_t>(text[i + 1]) & 0xFFFF) <= 0xDFFF) {
            out.push_back(text[i]);
            out.push_back(text[++i]);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}
