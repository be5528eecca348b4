#pragma once
#include <cstdint>
#include <vector>

// The $AttrDef stream of an NTFS 3.1 volume: one 160-byte definition per
// attribute type (name, type, display rule, collation, flags, minimum and
// maximum size), the rest of its 2560 bytes zero.
std::vector<uint8_t> AttrDefStream();
