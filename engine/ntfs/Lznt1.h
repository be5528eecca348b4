#pragma once
// LZNT1, the compression of NTFS compressed attributes (Microsoft's [MS-XCA]
// describes the format). A compression unit's clusters hold one LZNT1 stream:
// a series of chunks, each standing for 4096 bytes of the unit, each with a
// two-byte header (bit 15 set: compressed; bits 12-14: the signature 3; bits
// 0-11: the chunk's body size less one). A zero header or the end of the
// input ends the stream.
#include <cstddef>
#include <cstdint>

namespace ntfs {

const size_t kLznt1ChunkBytes = 4096;

// Decompresses the stream in `in` into the unit's bytes in `out`. A chunk
// that decodes to fewer than 4096 bytes, and everything after the stream's
// end, reads as zeros. False, with `out` undefined, when the stream is
// damaged: a header without the signature, a chunk running past the input, a
// reference before the start of its chunk or past its 4096 bytes, or more
// chunks than `out` holds.
bool DecompressLznt1(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength);

}  // namespace ntfs
