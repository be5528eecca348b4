#include "engine/fat32/NameCase.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace {

const size_t kMaxBytes = 11;

void UpperCaseAscii(uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] >= 'a' && bytes[i] <= 'z')
            bytes[i] = static_cast<uint8_t>(bytes[i] - 'a' + 'A');
}

}  // namespace

void UpperCaseNameBytes(uint8_t* bytes, size_t count) {
    if (count > kMaxBytes)
        count = kMaxBytes;
    // Short names are in the ANSI code page, which the user's default locale
    // selects for the C runtime's multibyte conversions.
    setlocale(LC_ALL, "");
    char narrow[kMaxBytes + 1];
    std::memcpy(narrow, bytes, count);
    narrow[count] = '\0';
    wchar_t wide[kMaxBytes + 1];
    size_t units = mbstowcs(wide, narrow, kMaxBytes + 1);
    if (units == static_cast<size_t>(-1) || units > kMaxBytes) {
        UpperCaseAscii(bytes, count);
        return;
    }
    for (size_t i = 0; i < units; ++i)
        if (iswlower(wide[i]))
            wide[i] = static_cast<wchar_t>(towupper(wide[i]));
    wide[units] = L'\0';
    char back[(kMaxBytes + 1) * MB_LEN_MAX];
    size_t length = wcstombs(back, wide, sizeof back);
    // A character whose upper case needs another number of bytes would shift
    // the extension: keep the bytes as they were then.
    if (length != count) {
        UpperCaseAscii(bytes, count);
        return;
    }
    std::memcpy(bytes, back, count);
}
