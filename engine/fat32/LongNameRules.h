#pragma once
// What a FAT long name may be, and which names one directory may hold side by
// side. NTFS checks this for Win32 names, but not for POSIX names (as Linux
// NTFS drivers write them), and a damaged volume breaks its checks: every
// name is checked here before anything is written.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Throws SimpleException (code 1, naming it) for a long name FAT cannot hold
// as it stands: a control character or one of \ / : * ? " < > |, or a
// trailing dot or space, which FAT drivers drop (so "notes." would open as
// "notes"). A name read from NTFS has at most 255 characters, which is also
// FAT's limit.
void CheckLongName(std::u16string_view name);
// The same test without a word to the log or the user: true when
// CheckLongName would let the name pass.
bool LongNameIsAllowed(std::u16string_view name);

// One name an item of a directory is found by: its long name or its DOS name.
struct FolderName {
    std::wstring name;
    size_t item;          // the item's place in its directory
    bool posix;           // a POSIX name: NTFS kept it apart from its neighbours only case-sensitively
    bool dosName = false; // a DOS name, which hard links of one file in one folder share
};

// Throws SimpleException (code 1, naming both) when names of two different
// items are equal apart from letter case, unless both are DOS names (each
// item gets a short name of its own anyway): FAT drivers find names without
// regard to case, so one of the two could not be opened. NTFS keeps Win32
// and DOS names apart with its own case table, so such a pair is a POSIX
// name against another, or two names a case table folds otherwise: the
// user can rename one. The same name twice means a damaged folder index.
void CheckNamesDistinct(const std::vector<FolderName>& names);
