#include "engine/fat32/FolderNames.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/fat32/DosName.h"
#include "engine/fat32/FatTree.h"
#include "engine/fat32/OemCodePage.h"

std::u16string NameLookupKey(const std::u16string& name) {
    std::u16string key;
    key.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        uint32_t codePoint = name[i];
        // A surrogate pair is one character; a lone surrogate stays as it is.
        const bool pair = codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < name.size() &&
                          name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF;
        if (pair) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            ++i;
        }
        const uint32_t upper = UpperCaseChar(codePoint);
        if (upper >= 0x10000) {
            key.push_back(static_cast<char16_t>(0xD800 + ((upper - 0x10000) >> 10)));
            key.push_back(static_cast<char16_t>(0xDC00 + ((upper - 0x10000) & 0x3FF)));
        } else {
            key.push_back(static_cast<char16_t>(upper));
        }
    }
    return key;
}

bool ShortNameUnits(const uint8_t* name11, std::u16string* units) {
    const std::string bytes = ShortNameText(name11, 0);
    return OemTextToUtf16(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), units);
}

bool FindNameCollision(const FatTree& tree, uint32_t folder, uint32_t* first, uint32_t* second) {
    std::vector<std::pair<std::u16string, uint32_t>> keys;
    for (uint32_t child = tree.Item(folder).firstChild; child != FatItem::kNone; child = tree.Item(child).nextSibling) {
        const FatItem& item = tree.Item(child);
        std::u16string shortName;
        if (!ShortNameUnits(item.shortName, &shortName))
            shortName = tree.Name(child);  // the reader refuses such names before
        std::u16string shortKey = NameLookupKey(shortName);
        if (item.hasLongName) {
            std::u16string longKey = NameLookupKey(tree.Name(child));
            if (longKey != shortKey)
                keys.emplace_back(std::move(longKey), child);
        }
        keys.emplace_back(std::move(shortKey), child);
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].first == keys[i - 1].first && keys[i].second != keys[i - 1].second) {
            *first = std::min(keys[i].second, keys[i - 1].second);
            *second = std::max(keys[i].second, keys[i - 1].second);
            return true;
        }
    }
    return false;
}
