#include "engine/fat32/OemCodePage.h"

#include <iconv.h>
#include <locale.h>
#include <stdlib.h>
#include <wctype.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace {

const uint32_t kDefaultCodePage = 437;
const size_t kMaxCharBytes = 8;

iconv_t OpenConverter(uint32_t codePage, bool toOem = true) {
    // glibc loads the code page's converter as a shared object from the
    // folders GCONV_PATH names, and the upper-case tables of C.UTF-8 from
    // LOCPATH; a root shell may have kept another user's environment (su
    // without -, sudo -E): only glibc's own folders. The first converter is
    // opened before main, before glibc reads either.
    unsetenv("GCONV_PATH");
    unsetenv("LOCPATH");
    const std::string name = "CP" + std::to_string(codePage);
    return toOem ? iconv_open(name.c_str(), "UTF-32LE") : iconv_open("UTF-16LE", name.c_str());
}

iconv_t g_converter = OpenConverter(kDefaultCodePage);
iconv_t g_decoder = OpenConverter(kDefaultCodePage, false);
// An iconv descriptor keeps its shift state: one thread at a time uses it
// (directories are named on several threads).
std::mutex g_converterMutex;

}  // namespace

bool SelectOemCodePage(uint32_t codePage) {
    iconv_t converter = OpenConverter(codePage);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_t decoder = OpenConverter(codePage, false);
    if (decoder == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(converter);
        return false;
    }
    std::lock_guard<std::mutex> lock(g_converterMutex);
    if (g_converter != reinterpret_cast<iconv_t>(-1))
        iconv_close(g_converter);
    if (g_decoder != reinterpret_cast<iconv_t>(-1))
        iconv_close(g_decoder);
    g_converter = converter;
    g_decoder = decoder;
    return true;
}

bool OemBytesOf(uint32_t codePoint, std::string* bytes) {
    std::lock_guard<std::mutex> lock(g_converterMutex);
    if (g_converter == reinterpret_cast<iconv_t>(-1) || codePoint == 0)
        return false;
    char in[4] = {static_cast<char>(codePoint), static_cast<char>(codePoint >> 8),
                  static_cast<char>(codePoint >> 16), static_cast<char>(codePoint >> 24)};
    char out[kMaxCharBytes];
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    iconv(g_converter, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    // Without //TRANSLIT glibc fails (EILSEQ) on a character the code page
    // lacks instead of writing a look-alike.
    if (iconv(g_converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) ||
        inLeft != 0)
        return false;
    // A stateful encoding would need bytes to return to its initial state.
    char* flushPointer = outPointer;
    size_t flushLeft = outLeft;
    if (iconv(g_converter, nullptr, nullptr, &flushPointer, &flushLeft) == static_cast<size_t>(-1) ||
        flushPointer != outPointer)
        return false;
    bytes->assign(out, static_cast<size_t>(outPointer - out));
    return !bytes->empty();
}

bool OemTextToUtf16(const uint8_t* bytes, size_t length, std::u16string* text) {
    text->clear();
    // An 8.3 name or a label is at most 11 bytes: 11 characters, each at
    // most a surrogate pair.
    char in[16];
    char out[64];
    if (length > sizeof in)
        return false;
    std::memcpy(in, bytes, length);
    std::lock_guard<std::mutex> lock(g_converterMutex);
    if (g_decoder == reinterpret_cast<iconv_t>(-1))
        return false;
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = length, outLeft = sizeof out;
    iconv(g_decoder, nullptr, nullptr, nullptr, nullptr);
    if (iconv(g_decoder, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    for (const char* unit = out; unit + 1 < outPointer; unit += 2)
        text->push_back(static_cast<char16_t>(static_cast<uint8_t>(unit[0]) | static_cast<uint8_t>(unit[1]) << 8));
    return true;
}

uint32_t UpperCaseChar(uint32_t codePoint) {
    // Names are upper-cased by Unicode rules whatever the process locale is.
    static locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (codePoint < 0x80 || unicode == static_cast<locale_t>(0))
        return codePoint >= 'a' && codePoint <= 'z' ? codePoint - 'a' + 'A' : codePoint;
    // One UTF-16 unit at a time, as Windows folds names: nothing beyond the BMP.
    if ((codePoint >= 0xD800 && codePoint < 0xE000) || codePoint >= 0x10000)
        return codePoint;
    const uint32_t upper = static_cast<uint32_t>(towupper_l(static_cast<wint_t>(codePoint), unicode));
    return upper < 0x10000 ? upper : codePoint;
}
