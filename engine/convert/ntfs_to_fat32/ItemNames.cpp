#include "engine/convert/ntfs_to_fat32/ItemNames.h"

#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "common/Utf.h"
#include "engine/fat32/DirEntry.h"
#include "engine/fat32/LongNameRules.h"
#include "engine/fat32/ShortName.h"
#include "engine/ntfs/DirectoryScan.h"

using namespace ntfs;

namespace {

bool HasLowerCase(std::u16string_view name) {
    for (char16_t c : name)
        if (std::towupper(static_cast<wint_t>(c)) != static_cast<wint_t>(c))
            return true;
    return false;
}

bool IsAscii(std::u16string_view name) {
    for (char16_t c : name)
        if (static_cast<uint32_t>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

uint64_t AssignDirectoryNames(FILE_ITEM* firstChild) {
    std::vector<DirectoryItemNameRef> shortNameInput;
    std::vector<FolderName> folderNames;
    // Long names must differ from each other and from the DOS names: FAT
    // keeps them as they are, and could open only one of two alike. A POSIX
    // name can clash with a neighbour's in letter case alone; NTFS keeps
    // every other pair apart, but a damaged index can still name two items
    // alike. Two links of one file in one folder share its DOS name: the
    // short names are made unique anyway.
    for (const FILE_ITEM* item = firstChild; item; item = item->nextSibling) {
        // The link's own name: what generated short names start from, and
        // the long entries whenever the short name does not say it exactly.
        const std::u16string_view linkName = item->LinkName();
        DirectoryItemNameRef input = {linkName, std::u16string_view()};
        switch (item->linkNameSpace) {
        case kNameSpaceWin32AndDos:
        case kNameSpaceDos:
            input.dosName = linkName;
            break;
        case kNameSpaceWin32:
            input.dosName = item->LinkDosName();
            break;
        default:
            break;
        }
        CheckLongName(linkName);
        const bool posix = item->linkNameSpace == kNameSpacePosix;
        const size_t index = shortNameInput.size();
        folderNames.push_back({Utf16ToWide(input.longName), index, posix});
        if (!input.dosName.empty() && input.dosName != input.longName)
            folderNames.push_back({Utf16ToWide(input.dosName), index, false, true});
        shortNameInput.push_back(input);
    }
    CheckNamesDistinct(folderNames);
    const std::vector<fat32::ShortNameField> fields = AssignShortNames(shortNameInput);
    size_t i = 0;
    uint64_t entryBytes = 0;
    for (FILE_ITEM* item = firstChild; item; item = item->nextSibling, ++i) {
        item->fatShortName = fields[i];
        // A name that is exactly its own short name ("SMALL.TXT", also when
        // reached through a POSIX link) needs no long entries, as Windows
        // writes it. ntfs-3g (and Windows for "readme.txt") keep a lower-case
        // name that fits 8.3 as one name of both kinds; the short entry holds
        // it upper-cased, so the long entries keep its letter case. A name
        // beyond ASCII keeps them too: only they say it in every code page.
        // An ASCII 8.3 name is at most twelve characters: most names are
        // told apart by their length alone.
        const std::u16string_view linkName = item->LinkName();
        fat32::ShortNameField own;
        item->fatLongEntries = !(linkName.size() <= 12 && IsAscii(linkName) &&
                                 LongNameIsShortName(linkName.data(), linkName.size(), &own) && own == fields[i] &&
                                 !HasLowerCase(linkName));
        entryBytes += ItemEntrySetSize(*item);
    }
    return entryBytes;
}

size_t ItemEntrySetSize(const FILE_ITEM& item) {
    return EntrySetSize(item.fatLongEntries ? item.linkNameLength : 0);
}
