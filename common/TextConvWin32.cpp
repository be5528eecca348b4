/*
 * Converts through the Windows API for the ANSI code page and through wctomb for the C runtime's
 * locale. The string versions call the API twice, first for the length and then to fill a string
 * of that length; an empty result stands for empty or failed input.
 */
#include "common/TextConv.h"

#include <windows.h>

#include <stdlib.h>

std::string WideToAnsi(const std::wstring& text) {
    if (text.empty())
        return std::string();
    // The explicit length means no terminator is counted or written, so the string holds text
    // only.
    int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &narrow[0],
                        length, nullptr, nullptr);
    return narrow;
}

std::wstring AnsiToWide(const std::string& text) {
    if (text.empty())
        return std::wstring();
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

size_t WideToLocaleNarrow(const wchar_t* text, char* buffer, size_t capacity) {
    if (capacity == 0)
        return 0;
    size_t used = 0;
    char one[MB_LEN_MAX];
    for (; *text; ++text) {
        int length = wctomb(one, *text);
        // A failed wctomb leaves nothing usable in one, so it is refilled before the copy below.
        if (length <= 0) {
            one[0] = '?';
            length = 1;
        }
        if (used + static_cast<size_t>(length) > capacity - 1)
            break;
        for (int i = 0; i < length; ++i)
            buffer[used++] = one[i];
    }
    buffer[used] = '\0';
    return used;
}
