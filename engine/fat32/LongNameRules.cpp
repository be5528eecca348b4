#include "engine/fat32/LongNameRules.h"

#include <unordered_map>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "common/WinFormat.h"
#include "engine/fat32/OemCodePage.h"
#include "process/Log.h"

namespace {

const wchar_t kForbiddenNameMessage[] =
    L"The name '%s' contains a character that FAT32 does not allow in file names (\\ / : * ? \" < > | "
    L"or a control character).\nPlease rename it and try again.";
const wchar_t kTrailingDotMessage[] =
    L"The name '%s' ends in a dot or a space, which FAT32 drops from file names.\nPlease rename it and try "
    L"again.";
const wchar_t kCaseClashMessage[] =
    L"The names '%s' and '%s' in one folder differ only in letter case, which FAT32 does not tell apart.\n"
    L"Please rename one of them and try again.";
const wchar_t kDamagedIndexMessage[] =
    L"One folder holds two items named '%s' and '%s', which NTFS never lets a folder hold: the volume's folder "
    L"index is damaged.\nPlease check the volume with chkdsk and try again.";

bool IsForbiddenInLongName(char16_t c) {
    if (c < 0x20)
        return true;
    switch (c) {
    case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
        return true;
    default:
        return false;
    }
}

[[noreturn]] void RefuseName(const wchar_t* format, const std::wstring& name, const char* why) {
    LogWarningW(L"'%s' %hs.", name.c_str(), why);
    throw SimpleException(FormatW(format, name.c_str()), SimpleException::kUserMessage);
}

bool HasForbiddenCharacter(std::u16string_view name) {
    for (char16_t c : name)
        if (IsForbiddenInLongName(c))
            return true;
    return false;
}

bool EndsInDotOrSpace(std::u16string_view name) {
    return !name.empty() && (name.back() == u'.' || name.back() == u' ');
}

}  // namespace

bool LongNameIsAllowed(std::u16string_view name) { return !HasForbiddenCharacter(name) && !EndsInDotOrSpace(name); }

void CheckLongName(std::u16string_view name) {
    if (HasForbiddenCharacter(name))
        RefuseName(kForbiddenNameMessage, Utf16ToWide(name), "holds a character FAT does not allow");
    if (EndsInDotOrSpace(name))
        RefuseName(kTrailingDotMessage, Utf16ToWide(name), "ends in a dot or a space");
}

void CheckNamesDistinct(const std::vector<FolderName>& names) {
    std::unordered_map<std::wstring, const FolderName*> seen;
    seen.reserve(names.size());
    for (const FolderName& name : names) {
        auto inserted = seen.emplace(NameLookupKey(name.name), &name);
        const FolderName& earlier = *inserted.first->second;
        if (inserted.second || earlier.item == name.item || (earlier.dosName && name.dosName))
            continue;
        LogWarningW(L"'%s' and '%s' differ only in letter case.", earlier.name.c_str(), name.name.c_str());
        // The same name twice is no name the user gave: the index that
        // lists it is damaged.
        const wchar_t* format = earlier.name == name.name ? kDamagedIndexMessage : kCaseClashMessage;
        throw SimpleException(FormatW(format, earlier.name.c_str(), name.name.c_str()),
                              SimpleException::kUserMessage);
    }
}
