// The C runtime of Windows already speaks these conventions; only the
// termination on truncation needs care (_vsnprintf leaves it out).
#include "common/WinFormat.h"

#include <stdio.h>
#include <wchar.h>

namespace {

template <typename Char, int (*Print)(Char*, size_t, const Char*, va_list)>
size_t TerminatedPrint(Char* buffer, size_t capacity, const Char* format, va_list args) {
    if (capacity == 0)
        return 0;
    int written = Print(buffer, capacity - 1, format, args);
    if (written < 0 || static_cast<size_t>(written) >= capacity - 1)
        written = static_cast<int>(capacity - 1);
    buffer[written] = 0;
    return static_cast<size_t>(written);
}

}  // namespace

size_t VFormatA(char* buffer, size_t capacity, const char* format, va_list args) {
    return TerminatedPrint<char, _vsnprintf>(buffer, capacity, format, args);
}

size_t VFormatW(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
    return TerminatedPrint<wchar_t, _vsnwprintf>(buffer, capacity, format, args);
}
