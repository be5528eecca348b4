#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

// printf-style formatting with the Windows conventions that every message and
// log format of the program is written in: "%I64d" is a 64-bit integer, a
// narrow format takes a wide string as "%ws" (or "%S"), and a wide format
// takes a wide string as "%s" and a narrow one as "%hs" (or "%S").
//
// Wide strings hold UTF-16 code units, one per wchar_t, on every platform.
//
// The result is always terminated and cut to fit: at most capacity - 1
// characters are written. Returns the number of characters written.
size_t VFormatA(char* buffer, size_t capacity, const char* format, va_list args);
size_t VFormatW(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args);

std::string FormatA(const char* format, ...);
std::wstring FormatW(const wchar_t* format, ...);
