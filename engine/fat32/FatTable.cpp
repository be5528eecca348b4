#include "engine/fat32/FatTable.h"

#include <algorithm>
#include <cstring>

#include "engine/fat32/Layout.h"

using fat32::putLe32;

FatTable::FatTable(uint64_t entries)
    : pages_(static_cast<size_t>((entries + kPageEntries - 1) / kPageEntries)), entries_(entries) {}

uint32_t FatTable::PieceValue(const Piece& piece, uint64_t base, uint32_t offset) {
    return offset + 1u == uint32_t{piece.start} + piece.length ? piece.tail
                                                               : static_cast<uint32_t>(base + offset + 1);
}

uint32_t FatTable::Get(uint64_t index) const {
    if (index >= entries_)
        return 0;
    const Page& page = pages_[static_cast<size_t>(index / kPageEntries)];
    const uint32_t offset = static_cast<uint32_t>(index % kPageEntries);
    if (page.entries)
        return page.entries[offset];
    // The last piece that starts at or before the entry.
    auto after = std::upper_bound(page.pieces.begin(), page.pieces.end(), offset,
                                  [](uint32_t at, const Piece& piece) { return at < piece.start; });
    if (after == page.pieces.begin())
        return 0;
    const Piece& piece = *(after - 1);
    if (offset >= uint32_t{piece.start} + piece.length)
        return 0;
    return PieceValue(piece, index - offset, offset);
}

void FatTable::Set(uint64_t index, uint32_t value) {
    if (index >= entries_)
        return;
    Page& page = pages_[static_cast<size_t>(index / kPageEntries)];
    const uint32_t offset = static_cast<uint32_t>(index % kPageEntries);
    const uint64_t base = index - offset;
    if (!page.entries) {
        SetInPieces(page, base, offset, value);
        if (page.pieces.size() <= kMaxPieces)
            return;
        Expand(page, base);
    }
    page.entries[offset] = value;
}

void FatTable::Expand(Page& page, uint64_t base) {
    page.entries.reset(new uint32_t[kPageEntries]());
    for (const Piece& piece : page.pieces)
        for (uint32_t i = piece.start; i < uint32_t{piece.start} + piece.length; ++i)
            page.entries[i] = PieceValue(piece, base, i);
    std::vector<Piece>().swap(page.pieces);
}

// Chains are mostly set in order, cluster after cluster: the usual case
// lengthens the piece that ends just before the entry.
void FatTable::SetInPieces(Page& page, uint64_t base, uint32_t offset, uint32_t value) {
    std::vector<Piece>& pieces = page.pieces;
    auto after = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                  [](uint32_t at, const Piece& piece) { return at < piece.start; });
    const uint32_t next = static_cast<uint32_t>(base + offset + 1);  // the value that continues a piece
    if (after != pieces.begin()) {
        Piece& piece = *(after - 1);
        const uint32_t end = uint32_t{piece.start} + piece.length;  // one past its last entry
        if (offset < end) {
            // Inside a piece: cut it around the entry.
            if (PieceValue(piece, base, offset) == value)
                return;
            const Piece tailPiece = {static_cast<uint16_t>(offset + 1), static_cast<uint16_t>(end - offset - 1),
                                     piece.tail};
            const size_t at = static_cast<size_t>(after - pieces.begin());
            if (value == 0) {
                piece.length = static_cast<uint16_t>(offset - piece.start);
                piece.tail = static_cast<uint32_t>(base + offset);
            } else {
                piece.length = static_cast<uint16_t>(offset - piece.start + 1);
                piece.tail = value;
            }
            size_t insertAt = at;
            if (piece.length == 0) {
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(at - 1));
                --insertAt;
            }
            if (tailPiece.length > 0)
                pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(insertAt), tailPiece);
            return;
        }
        if (value != 0 && end == offset && piece.tail == static_cast<uint32_t>(base + offset)) {
            // The entry continues the piece before it.
            piece.length = static_cast<uint16_t>(piece.length + 1);
            piece.tail = value;
            if (value == next && after != pieces.end() && after->start == offset + 1) {
                piece.length = static_cast<uint16_t>(piece.length + after->length);
                piece.tail = after->tail;
                pieces.erase(after);
            }
            return;
        }
    }
    if (value == 0)
        return;
    if (value == next && after != pieces.end() && after->start == offset + 1) {
        // The entry leads into the piece after it.
        after->start = static_cast<uint16_t>(offset);
        after->length = static_cast<uint16_t>(after->length + 1);
        return;
    }
    pieces.insert(after, Piece{static_cast<uint16_t>(offset), 1, value});
}

// The walks below go a page at a time, and through a page of pieces piece
// by piece: a lookup of each entry would search the pieces again for every
// one of a page's 4096 entries. No piece holds a free entry: setting one
// free cuts it out of its piece.

void FatTable::Encode(uint64_t first, uint64_t count, uint8_t* out) const {
    for (uint64_t i = 0; i < count;) {
        const uint64_t index = first + i;
        const uint64_t n = std::min(count - i, kPageEntries - index % kPageEntries);
        uint8_t* const at = out + i * 4;
        i += n;
        if (index >= entries_) {
            std::memset(at, 0, static_cast<size_t>(n) * 4);
            continue;
        }
        const Page& page = pages_[static_cast<size_t>(index / kPageEntries)];
        const uint32_t from = static_cast<uint32_t>(index % kPageEntries);
        const uint32_t to = from + static_cast<uint32_t>(n);  // one past the last entry wanted
        const uint64_t base = index - from;
        if (page.entries) {
            for (uint32_t k = from; k < to; ++k)
                putLe32(at + (k - from) * 4, page.entries[k]);
            continue;
        }
        std::memset(at, 0, static_cast<size_t>(n) * 4);
        for (const Piece& piece : page.pieces) {
            const uint32_t end = uint32_t{piece.start} + piece.length;
            for (uint32_t k = std::max<uint32_t>(piece.start, from); k < std::min(end, to); ++k)
                putLe32(at + (k - from) * 4, PieceValue(piece, base, k));
        }
    }
}

uint64_t FatTable::CountFree(uint64_t first, uint64_t last) const {
    uint64_t free = 0;
    for (uint64_t index = first; index <= last && index < entries_;) {
        const Page& page = pages_[static_cast<size_t>(index / kPageEntries)];
        const uint64_t pageEnd = std::min<uint64_t>({(index / kPageEntries + 1) * kPageEntries, last + 1, entries_});
        const uint32_t from = static_cast<uint32_t>(index % kPageEntries);
        const uint32_t to = from + static_cast<uint32_t>(pageEnd - index);
        if (page.entries) {
            for (uint32_t k = from; k < to; ++k)
                free += page.entries[k] == 0 ? 1 : 0;
        } else {
            uint64_t set = 0;
            for (const Piece& piece : page.pieces) {
                const uint32_t end = uint32_t{piece.start} + piece.length;
                const uint32_t lo = std::max<uint32_t>(piece.start, from), hi = std::min(end, to);
                if (lo >= hi)
                    continue;
                set += hi - lo;
            }
            free += (to - from) - set;
        }
        index = pageEnd;
    }
    return free;
}

uint64_t FatTable::FirstFree(uint64_t from, uint64_t last) const {
    for (uint64_t index = from; index <= last;) {
        if (index >= entries_)
            return index;  // past the table every entry reads as free
        const Page& page = pages_[static_cast<size_t>(index / kPageEntries)];
        const uint64_t base = index - index % kPageEntries;
        const uint64_t pageEnd = std::min<uint64_t>(base + kPageEntries, last + 1);
        if (page.entries) {
            for (; index < pageEnd; ++index)
                if (page.entries[index - base] == 0)
                    return index;
            continue;
        }
        // Past every piece that covers the entry; the gap after it is free.
        for (const Piece& piece : page.pieces) {
            const uint64_t start = base + piece.start, end = start + piece.length;
            if (index < start)
                break;
            if (index < end) {
                index = end;
            }
        }
        if (index < pageEnd)
            return index;
        index = pageEnd;
    }
    return last + 1;
}

size_t FatTable::MemoryBytes() const {
    size_t bytes = pages_.capacity() * sizeof(Page);
    for (const Page& page : pages_)
        bytes += page.entries ? kPageEntries * sizeof(uint32_t) : page.pieces.capacity() * sizeof(Piece);
    return bytes;
}
