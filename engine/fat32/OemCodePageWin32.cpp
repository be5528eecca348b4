#include "engine/fat32/OemCodePage.h"

#include <windows.h>

namespace {

// One code point as UTF-16 units; returns how many.
int ToUnits(uint32_t codePoint, wchar_t* units) {
    if (codePoint < 0x10000) {
        units[0] = static_cast<wchar_t>(codePoint);
        return 1;
    }
    codePoint -= 0x10000;
    units[0] = static_cast<wchar_t>(0xD800 + (codePoint >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    return 2;
}

}  // namespace

// FAT drivers on this system read short names in its OEM code page, whatever
// number a caller asks for.
bool SelectOemCodePage(uint32_t) { return true; }

bool OemBytesOf(uint32_t codePoint, std::string* bytes) {
    if (codePoint == 0 || codePoint > 0x10FFFF)
        return false;
    wchar_t units[2];
    const int count = ToUnits(codePoint, units);
    char out[8];
    BOOL usedDefault = FALSE;
    // No best-fit mapping: "ä" must not silently become "a" in a code page
    // that lacks it, or two names could meet on one short name.
    const int written = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, units, count, out,
                                            sizeof out, nullptr, &usedDefault);
    if (written <= 0 || usedDefault)
        return false;
    bytes->assign(out, static_cast<size_t>(written));
    return true;
}

bool OemTextToUtf16(const uint8_t* bytes, size_t length, std::u16string* text) {
    text->clear();
    if (length == 0)
        return true;
    wchar_t units[32];
    if (length > 16)
        return false;
    const int written = MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                                            static_cast<int>(length), units, 32);
    if (written <= 0)
        return false;
    text->assign(units, units + written);
    return true;
}

uint32_t UpperCaseChar(uint32_t codePoint) {
    if (codePoint >= 0x10000)
        return codePoint;
    wchar_t unit = static_cast<wchar_t>(codePoint);
    CharUpperBuffW(&unit, 1);
    return unit;
}
