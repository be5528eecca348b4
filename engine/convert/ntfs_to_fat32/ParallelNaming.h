#pragma once
// Names the directories of a tree on several threads. A directory's names
// depend on its own items only (ItemNames.h), so directories can be named
// in any order and at the same time. What must not change with threads is
// what the log and the user are told when a name is refused: only
// directories none of whose names can be refused are named here, and the
// caller names the rest one by one, in tree order, as without threads.
#include <cstdint>
#include <vector>

struct FILE_ITEM;

// NameQuietDirectories' answer for a directory it left unnamed.
const uint64_t kNotNamed = UINT64_MAX;

// Gives the items of each listed directory their FAT32 names
// (AssignDirectoryNames) where every item has a non-POSIX name that
// LongNameIsAllowed passes. Returns, for each directory, the bytes of its
// items' entry sets once named (what AssignDirectoryNames returns), or
// kNotNamed. A directory whose naming failed here (no memory, too many alike
// short names) is left unnamed: the caller meets the same failure in turn.
std::vector<uint64_t> NameQuietDirectories(const std::vector<FILE_ITEM*>& directories);
