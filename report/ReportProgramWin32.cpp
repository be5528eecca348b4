/*
 * Finds the running program's path and its product name. ProductName looks in the version resource
 * of the file at ProgramPath and falls back to the path when a step of the lookup yields nothing.
 */
#include <windows.h>

#include <vector>

#include "common/WinFormat.h"
#include "report/ReportProgram.h"

std::wstring ProgramPath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        // A path that was cut returns the full buffer size, so only a smaller length is complete.
        // Otherwise the buffer doubles: 260, 520, 1040.
        if (length < path.size())
            return std::wstring(path.data(), length);
        path.resize(path.size() * 2);
    }
}

namespace {

std::wstring VersionString(const std::wstring& programPath, const wchar_t* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(programPath.c_str(), &ignored);
    if (size == 0)
        return std::wstring();
    // The query results below point into this block; the returned string is a copy.
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(programPath.c_str(), 0, size, block.data()))
        return std::wstring();
    WORD* translation = nullptr;
    UINT translationBytes = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &translationBytes) ||
        translationBytes < 2 * sizeof(WORD))
        return std::wstring();
    // Language 0x0409 with code page 0x04b0 gives "\StringFileInfo\040904b0\ProductName".
    const std::wstring key = FormatW(L"\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
    wchar_t* value = nullptr;
    UINT valueChars = 0;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &valueChars) ||
        value == nullptr)
        return std::wstring();
    return std::wstring(value);
}

}  // namespace

std::wstring ProductName() {
    const std::wstring path = ProgramPath();
    const std::wstring name = VersionString(path, L"ProductName");
    return name.empty() ? path : name;
}
