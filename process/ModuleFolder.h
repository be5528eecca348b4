#pragma once
#include <windows.h>

// Longest module folder the program handles, terminator included.
const DWORD kModuleFolderCapacity = 520;

// The folder of the running program file, ending in a backslash. False when
// the path cannot be read whole or holds no backslash.
bool GetModuleFolder(wchar_t* folder, DWORD capacity);

// folder + name into buffer; false (and an empty buffer) when it does not fit.
bool JoinModulePath(wchar_t* buffer, DWORD capacity, const wchar_t* folder, const wchar_t* name);

// The program file's name without its extension ("vuzazeduvu"): the caption
// of the wizard's message boxes.
const wchar_t* ApplicationName();
