#include "engine/fat32/DosName.h"

#include <cstring>

#include "engine/fat32/Layout.h"

namespace {

std::string Trimmed(const uint8_t* bytes, size_t length, bool lower) {
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    std::string text(reinterpret_cast<const char*>(bytes), length);
    if (lower)
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::string ShortNameText(const uint8_t* name11, uint8_t caseFlags) {
    uint8_t bytes[11];
    std::memcpy(bytes, name11, sizeof bytes);
    if (bytes[0] == fat32::kEscapedE5)
        bytes[0] = fat32::kDeletedMarker;
    std::string text = Trimmed(bytes, 8, (caseFlags & fat32::kCaseLowerBase) != 0);
    const std::string extension = Trimmed(bytes + 8, 3, (caseFlags & fat32::kCaseLowerExt) != 0);
    if (!extension.empty())
        text += "." + extension;
    return text;
}

bool ValidShortName(const uint8_t* name11) {
    static const char kForbidden[] = "\"*+,./:;<=>?[\\]|";
    if (name11[0] == ' ')
        return false;
    for (int i = 0; i < 11; ++i) {
        const uint8_t byte = name11[i];
        if (byte < 0x20 && !(i == 0 && byte == fat32::kEscapedE5))
            return false;
        if (byte == 0x7F || (byte < 0x80 && std::strchr(kForbidden, byte) != nullptr))
            return false;
    }
    return true;
}
