#pragma once
// The OEM code page of FAT short names and the volume label. FAT drivers read
// the 11 name bytes of a short entry in the OEM code page (437 in the US, 850
// in western Europe, 932 in Japan), not in the ANSI one and not as UTF-8.
// Characters are converted one at a time, so that a name is never cut in
// the middle of a character's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

// Chooses the code page for the conversions below. On Windows the system's
// OEM code page is always used and the number is ignored; elsewhere it names
// an iconv code page ("CP" followed by the number). False when the platform
// cannot convert to it; the previous choice then stays. 437 until chosen.
bool SelectOemCodePage(uint32_t codePage);

// The bytes of one character in the OEM code page; false when the code page
// has no byte sequence for exactly this character (no best-fit substitutes).
bool OemBytesOf(uint32_t codePoint, std::string* bytes);

// Short-name or label bytes in the OEM code page as UTF-16 units; false when
// some bytes are no character of the code page.
bool OemTextToUtf16(const uint8_t* bytes, size_t length, std::u16string* text);

// The upper-case form of one character, as the system upper-cases names.
// Characters outside the BMP (and surrogates) stay as they are: NTFS's
// $UpCase table and Windows' FAT driver fold one UTF-16 unit at a time, so
// names apart only in a case pair beyond the BMP are two names to both.
uint32_t UpperCaseChar(uint32_t codePoint);

// A name as folders look it up, whatever the case it was given in: each
// UTF-16 unit (or, in a UTF-32 string, each character) upper-cased.
template <typename String>
String NameLookupKey(String name) {
    for (auto& c : name)
        c = static_cast<typename String::value_type>(UpperCaseChar(static_cast<uint32_t>(c)));
    return name;
}
