#pragma once
#include <string>

// Facts about the running program file that the report shows and uses.

// Full path of the running program file.
std::wstring ProgramPath();

// The "ProductName" of the program file's version resource (first listed
// translation); the program's full path when it has none.
std::wstring ProductName();
