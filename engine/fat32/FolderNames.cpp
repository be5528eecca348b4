#include "engine/fat32/FolderNames.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/fat32/DosName.h"
#include "engine/fat32/FatTree.h"
#include "engine/fat32/OemCodePage.h"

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
