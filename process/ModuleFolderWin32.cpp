#include "process/ModuleFolder.h"

#include <cwchar>

bool GetModuleFolder(wchar_t* folder, DWORD capacity) {
    if (capacity == 0)
        return false;
    folder[0] = L'\0';
    DWORD length = GetModuleFileNameW(nullptr, folder, capacity);
    // A full buffer means the path was cut (and, before Windows Vista, left
    // without terminator).
    if (length == 0 || length >= capacity) {
        folder[0] = L'\0';
        return false;
    }
    wchar_t* lastSlash = std::wcsrchr(folder, L'\\');
    if (!lastSlash) {
        folder[0] = L'\0';
        return false;
    }
    lastSlash[1] = L'\0';
    return true;
}

bool JoinModulePath(wchar_t* buffer, DWORD capacity, const wchar_t* folder, const wchar_t* name) {
    size_t folderLength = std::wcslen(folder);
    size_t nameLength = std::wcslen(name);
    if (capacity == 0)
        return false;
    buffer[0] = L'\0';
    if (folderLength + nameLength + 1 > capacity)
        return false;
    std::wmemcpy(buffer, folder, folderLength);
    std::wmemcpy(buffer + folderLength, name, nameLength + 1);
    return true;
}

const wchar_t* ApplicationName() {
    static wchar_t name[kModuleFolderCapacity];
    if (name[0] == L'\0') {
        wchar_t path[kModuleFolderCapacity] = {};
        DWORD length = GetModuleFileNameW(nullptr, path, kModuleFolderCapacity);
        if (length == 0 || length >= kModuleFolderCapacity)
            return L"vuzazeduvu";
        const wchar_t* slash = std::wcsrchr(path, L'\\');
        const wchar_t* base = slash ? slash + 1 : path;
        std::wcsncpy(name, base, kModuleFolderCapacity - 1);
        if (wchar_t* dot = std::wcsrchr(name, L'.'))
            *dot = L'\0';
    }
    return name;
}
