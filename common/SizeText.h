#pragma once
#include <cstdint>
#include <string>

// "1.500 KB": four significant digits and a unit, in steps of 1024.
std::wstring FormatSize(int64_t bytes);

// File-system type codes used across the program.
enum FileSystemType { kFsUnknown = 0, kFsNtfs = 1, kFsFat12 = 2, kFsFat16 = 3, kFsFat32 = 4 };
std::wstring FileSystemTypeName(int type);
