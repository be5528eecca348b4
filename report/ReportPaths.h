#pragma once
#include <string>

// Names derived from the running program's full path (backslash separated).

// The folder part, ending in a backslash ("C:\Tools\" for "C:\Tools\a.exe").
std::wstring ModuleFolderOf(const std::wstring& programPath);

// The part after the last backslash.
std::wstring FileNameOf(const std::wstring& path);

// The name message boxes carry as caption: the file name without extension.
std::wstring ApplicationNameOf(const std::wstring& programPath);

// The report archive beside the program: "C:\Tools\convert.exe" gives
// "C:\Tools\convert.zip".
std::wstring ArchivePathFor(const std::wstring& programPath);
