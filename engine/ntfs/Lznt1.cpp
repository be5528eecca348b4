#include "engine/ntfs/Lznt1.h"

#include <cstring>

#include "engine/ntfs/Layout.h"

namespace ntfs {

namespace {

const uint16_t kChunkCompressed = 0x8000;
const uint16_t kChunkSignatureMask = 0x7000;
const uint16_t kChunkSignature = 0x3000;
const uint16_t kChunkSizeMask = 0x0FFF;

// A copy token is 16 bits split between a back offset and a length. The
// offset takes as few bits as can reach the start of the chunk (at least 4),
// so the split moves as the chunk's output grows.
struct CopyToken {
    size_t offset;
    size_t length;
};

CopyToken SplitToken(uint16_t token, size_t produced) {
    unsigned offsetBits = 4;
    for (size_t reach = (produced - 1) >> 4; reach != 0; reach >>= 1)
        ++offsetBits;
    const unsigned lengthBits = 16 - offsetBits;
    return {static_cast<size_t>(token >> lengthBits) + 1,
            static_cast<size_t>(token & ((1u << lengthBits) - 1)) + 3};
}

// Decodes one compressed chunk body into chunk (4096 bytes); the bytes it
// does not reach stay as they are (zeros).
bool DecodeChunk(const uint8_t* body, size_t bodyLength, uint8_t* chunk) {
    size_t in = 0;
    size_t produced = 0;
    while (in < bodyLength) {
        const uint8_t flags = body[in++];
        for (unsigned bit = 0; bit < 8 && in < bodyLength; ++bit) {
            if (!(flags & (1u << bit))) {
                if (produced == kLznt1ChunkBytes)
                    return false;
                chunk[produced++] = body[in++];
                continue;
            }
            if (in + 2 > bodyLength || produced == 0)
                return false;
            const CopyToken copy = SplitToken(Le16(body + in), produced);
            in += 2;
            if (copy.offset > produced || copy.length > kLznt1ChunkBytes - produced)
                return false;
            // The source may overlap what this copy writes (a run of a short
            // pattern), so it goes byte by byte unless the two are apart.
            const uint8_t* from = chunk + produced - copy.offset;
            if (copy.offset >= copy.length) {
                std::memcpy(chunk + produced, from, copy.length);
            } else {
                for (size_t i = 0; i < copy.length; ++i)
                    chunk[produced + i] = from[i];
            }
            produced += copy.length;
        }
    }
    return true;
}

}  // namespace

bool DecompressLznt1(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength) {
    std::memset(out, 0, outLength);
    size_t read = 0;
    size_t written = 0;
    while (read + 2 <= inLength) {
        const uint16_t header = Le16(in + read);
        if (header == 0)
            break;
        if ((header & kChunkSignatureMask) != kChunkSignature)
            return false;
        const size_t bodyLength = static_cast<size_t>(header & kChunkSizeMask) + 1;
        read += 2;
        if (bodyLength > inLength - read || kLznt1ChunkBytes > outLength - written)
            return false;
        if (header & kChunkCompressed) {
            if (!DecodeChunk(in + read, bodyLength, out + written))
                return false;
        } else {
            std::memcpy(out + written, in + read, bodyLength);
        }
        read += bodyLength;
        written += kLznt1ChunkBytes;
    }
    return true;
}

}  // namespace ntfs
