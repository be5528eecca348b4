#include "engine/convert/fat32_to_ntfs/NtfsNames.h"

#include <cstring>

#include "engine/fat32/FolderNames.h"
#include "engine/ntfs/FileNameValue.h"

namespace {

const size_t kMaxWin32Units = 255;
const size_t kMaxBaseUnits = 8;
const size_t kMaxExtensionUnits = 3;

bool ForbiddenInWin32Name(char16_t c) { return c < 0x20 || std::strchr("\"*/:<>?\\|", c) != nullptr; }

bool AllowedInDosName(char16_t c, const std::vector<uint16_t>& upcase) {
    if (c <= 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    if (c < 0x80 && std::strchr("\"*+,./:;<=>?[\\]|", c) != nullptr)
        return false;
    return upcase[c] == c;
}

}  // namespace

bool IsNtfsWin32Name(const std::u16string& name) {
    if (name.empty() || name.size() > kMaxWin32Units || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (c < 0x80 && ForbiddenInWin32Name(c))
            return false;
    return true;
}

bool IsNtfsDosName(const std::u16string& name, const std::vector<uint16_t>& upcase) {
    const size_t dot = name.find(u'.');
    const size_t base = dot == std::u16string::npos ? name.size() : dot;
    const size_t extension = dot == std::u16string::npos ? 0 : name.size() - dot - 1;
    if (base == 0 || base > kMaxBaseUnits || extension > kMaxExtensionUnits ||
        (dot != std::u16string::npos && extension == 0))
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dot && !AllowedInDosName(name[i], upcase))
            return false;
    return true;
}

bool SetNtfsNames(std::u16string shownName, const uint8_t* shortName11, const std::vector<uint16_t>& upcase,
                  ntfs::WriteItem* item) {
    std::u16string dosName;
    const bool kept = ShortNameUnits(shortName11, &dosName) && IsNtfsDosName(dosName, upcase);
    item->nameIsDos = kept && SameFileName(shownName, dosName, upcase);
    item->dosName.clear();
    if (kept && !item->nameIsDos)
        item->dosName = std::move(dosName);
    item->name = std::move(shownName);
    return kept;
}
