#pragma once
// How an undo record packs the old contents of a sector (kPacked,
// UndoStream.h): a 64-bit mask whose bit i is set when the sector's 8-byte
// word i is not zero, then those words in order.
#include <cstddef>
#include <cstdint>

namespace undo {

// The most one 512-byte sector takes packed: its mask and all 64 words.
const size_t kPackedSectorMax = 8 + 512;

// Packs the sector into out, which has room for kPackedSectorMax bytes,
// and returns the bytes it took. Bytes of out past them may be changed.
size_t PackSector(const uint8_t* sector, uint8_t* out);
// The bytes PackSector takes for the sector.
size_t PackedSectorBytes(const uint8_t* sector);

// The same a word at a time, as on processors without 512-bit vectors.
size_t PackSectorByWords(const uint8_t* sector, uint8_t* out);
size_t PackedSectorBytesByWords(const uint8_t* sector);

}  // namespace undo
