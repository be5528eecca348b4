#include "engine/fat32/ItemNames.h"

#include <cwctype>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/WinFormat.h"
#include "engine/fat32/DirEntry.h"
#include "engine/fat32/ShortName.h"
#include "engine/ntfs/AttrSimple.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/FileRecord.h"
#include "process/Log.h"

using namespace ntfs;

namespace {

const wchar_t kForbiddenNameMessage[] =
    L"The name '%s' contains a character that FAT32 does not allow in file names (\\ / : * ? \" < > | "
    L"or a control character).\nPlease rename it and try again.";

// POSIX names (further hard links made outside Windows) may hold characters
// that Windows and every FAT driver reject in a long name.
bool IsForbiddenInLongName(wchar_t c) {
    if (c < 0x20)
        return true;
    switch (c) {
    case L'\\': case L'/': case L':': case L'*': case L'?': case L'"': case L'<': case L'>': case L'|':
        return true;
    default:
        return false;
    }
}

bool HasLowerCase(const std::wstring& name) {
    for (wchar_t c : name)
        if (std::towupper(static_cast<wint_t>(c)) != static_cast<wint_t>(c))
            return true;
    return false;
}

std::wstring NameOf(const CAttr_FileName& name) {
    wchar_t buffer[256];
    return name.CopyName(buffer) ? std::wstring(buffer) : std::wstring();
}

}  // namespace

const CAttr_FileName* EntrySourceName(const CFileRecord& record) {
    if (const CAttr_FileName* name = record.FindFileName(kNameSpaceWin32AndDos))
        return name;
    if (const CAttr_FileName* name = record.FindFileName(kNameSpaceDos))
        return name;
    if (const CAttr_FileName* name = record.FindFileName(kNameSpaceWin32))
        return name;
    return static_cast<const CAttr_FileName*>(record.FirstAttribute(kSlotFileName));
}

std::vector<ItemName> DirectoryNames(const FILE_ITEM* firstChild) {
    std::vector<ItemName> names;
    std::vector<DirectoryItemName> shortNameInput;
    for (const FILE_ITEM* item = firstChild; item; item = item->nextSibling) {
        ItemName name;
        name.item = item;
        name.source = EntrySourceName(*item->record);
        DirectoryItemName input;
        switch (item->linkNameSpace) {
        case kNameSpaceWin32AndDos:
        case kNameSpaceDos:
            input.dosName = item->linkName;
            // ntfs-3g (and Windows for "readme.txt") keep a lower-case name
            // that fits 8.3 as one name of both kinds; the short entry holds
            // it upper-cased, so the long entries keep its letter case.
            if (HasLowerCase(item->linkName))
                name.longName = item->linkName;
            break;
        case kNameSpaceWin32:
            name.longName = item->linkName;
            if (const CAttr_FileName* dos = LinkDosName(*item))
                input.dosName = NameOf(*dos);
            break;
        default:
            name.longName = item->linkName;
            break;
        }
        for (wchar_t c : item->linkName) {
            if (IsForbiddenInLongName(c)) {
                LogWarningW(L"'%s' holds a character FAT does not allow.", item->linkName.c_str());
                throw SimpleException(FormatW(kForbiddenNameMessage, item->linkName.c_str()),
                                      SimpleException::kUserMessage);
            }
        }
        input.longName = name.longName;
        names.push_back(name);
        shortNameInput.push_back(input);
    }
    std::vector<fat32::ShortNameField> fields = AssignShortNames(shortNameInput);
    for (size_t i = 0; i < names.size(); ++i) {
        names[i].shortName = fields[i];
        // A name that is exactly its own short name ("SMALL.TXT" reached
        // through a POSIX link) needs no long entries, as Windows writes it.
        if (!names[i].longName.empty() && AnsiToWide(ShortNameText(fields[i])) == names[i].longName)
            names[i].longName.clear();
    }
    return names;
}

size_t ItemEntrySetSize(const ItemName& name) { return EntrySetSize(name.longName.size()); }
