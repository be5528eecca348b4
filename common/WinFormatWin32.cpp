// The C runtime of Windows already speaks these conventions; only the
// termination on truncation needs care (_vsnprintf leaves it out).
#include "common/WinFormat.h"

#include <stdio.h>
#include <wchar.h>

size_t VFormatA(char* buffer, size_t capacity, const char* format, va_list args) {
    if (capacity == 0)
        return 0;
    int written = _vsnprintf(buffer, capacity - 1, format, args);
    if (written < 0 || static_cast<size_t>(written) >= capacity - 1)
        written = static_cast<int>(capacity - 1);
    buffer[written] = '\0';
    return static_cast<size_t>(written);
}

size_t VFormatW(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
    if (capacity == 0)
        return 0;
    int written = _vsnwprintf(buffer, capacity - 1, format, args);
    if (written < 0 || static_cast<size_t>(written) >= capacity - 1)
        written = static_cast<int>(capacity - 1);
    buffer[written] = L'\0';
    return static_cast<size_t>(written);
}
