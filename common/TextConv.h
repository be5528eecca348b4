#pragma once
#include <cstddef>
#include <string>

// Conversions between the program's wide text (UTF-16 code units, one per
// wchar_t on every platform) and narrow text. On Windows narrow text is the
// ANSI code page or the C runtime's locale; elsewhere it is UTF-8.

// The ANSI code page (volume labels, FAT short names, console output).
std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);

// The C runtime's current locale, as log lines use. Writes at most
// capacity - 1 bytes and a terminator, never a partial character; returns the
// bytes written. Characters the narrow set cannot hold become '?'.
size_t WideToLocaleNarrow(const wchar_t* text, char* buffer, size_t capacity);
