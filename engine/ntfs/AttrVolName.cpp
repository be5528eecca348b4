#include "engine/ntfs/AttrVolName.h"

#include <cstring>
#include <string>

#include "common/TextConv.h"

CAttr_VolName::CAttr_VolName(uint8_t* header, uint32_t length, CFileRecord* record)
    : CAttrResident(header, length, record), labelLength(valueLength / 2) {
    labelWide.reset(new wchar_t[labelLength + 1]);
    for (uint32_t i = 0; i < labelLength; ++i)
        labelWide[i] = static_cast<wchar_t>(ntfs::Le16(value + 2 * i));
    labelWide[labelLength] = 0;
    const std::string narrow = WideToAnsi(std::wstring(labelWide.get(), labelLength));
    labelNarrow.reset(new char[labelLength + 1]);
    size_t copied = narrow.size() < labelLength ? narrow.size() : labelLength;
    // A multi-byte code page may need more bytes than characters; never keep
    // half a character.
    while (copied < narrow.size() && copied > 0 &&
           (static_cast<unsigned char>(narrow[copied]) & 0xC0) == 0x80)
        --copied;
    std::memcpy(labelNarrow.get(), narrow.data(), copied);
    labelNarrow[copied] = 0;
}
