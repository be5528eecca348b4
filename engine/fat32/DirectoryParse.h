#pragma once
// One FAT directory's entries, read from its bytes alone: long-name pieces
// put together and checked against their short entry, deleted entries and
// the volume label set aside, "." and ".." checked for place. Nothing here
// reads the disk or follows a cluster.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ParsedEntry {
    uint32_t entryIndex;        // the short entry's place in the directory
    const uint8_t* shortEntry;  // its 32 bytes, inside the parsed buffer
    std::u16string longName;    // empty when the item has only its short name
};

struct ParsedDirectory {
    std::vector<ParsedEntry> entries;  // the items, in directory order
    bool hasDot = false;               // "." and ".." (not in the root)
    bool hasDotDot = false;
    uint32_t dotCluster = 0;
    uint32_t dotDotCluster = 0;
    bool hasLabel = false;             // the root's volume-label entry
    uint8_t label[11] = {};
};

// Parses length bytes (whole 32-byte entries) of a directory; isRoot tells
// whether "." and ".." must be absent (root) or lead it. False, with *fault a
// phrase naming the entry ("entry 7 is ..."), when the directory does not
// parse; *out then holds what came before.
bool ParseDirectory(const uint8_t* bytes, size_t length, bool isRoot, ParsedDirectory* out, std::wstring* fault);

// The first cluster a short entry names, from its two halves.
uint32_t EntryFirstCluster(const uint8_t* entry32);
