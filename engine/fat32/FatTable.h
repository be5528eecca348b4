#pragma once
// The FAT of a conversion in memory, without one allocation of the whole
// table: a FAT32 table reaches a gigabyte, most of it free or in-place
// chains, where each entry names the next cluster. The table is cut into
// pages of 4096 entries. A page nothing is set in holds nothing; a page is
// first kept as its chains' pieces (runs of entries that each name the next
// one, and the value of the run's last entry), and only a page of many
// pieces as its 4096 entries. So the memory follows the number of chains and
// fragments, not the volume's size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FatTable {
public:
    // entries free entries (value 0).
    explicit FatTable(uint64_t entries = 0);

    uint64_t size() const { return entries_; }
    // An index at or past size() reads as free.
    uint32_t Get(uint64_t index) const;
    // An index at or past size() is ignored.
    void Set(uint64_t index, uint32_t value);

    // fat[i] reads and writes one entry.
    class Entry {
    public:
        Entry(FatTable& table, uint64_t index) : table_(table), index_(index) {}
        operator uint32_t() const { return table_.Get(index_); }
        Entry& operator=(uint32_t value) {
            table_.Set(index_, value);
            return *this;
        }
        Entry& operator=(const Entry& other) { return *this = static_cast<uint32_t>(other); }

    private:
        FatTable& table_;
        uint64_t index_;
    };
    Entry operator[](uint64_t index) { return Entry(*this, index); }
    uint32_t operator[](uint64_t index) const { return Get(index); }

    // Entries first to first + count - 1 as the disk holds them, four
    // little-endian bytes each; entries past size() are 0.
    void Encode(uint64_t first, uint64_t count, uint8_t* out) const;
    // Free entries from first to last, both included.
    uint64_t CountFree(uint64_t first, uint64_t last) const;
    // The first free entry from first to last, or last + 1 when none is.
    uint64_t FirstFree(uint64_t first, uint64_t last) const;
    // The memory the table holds, in bytes.
    size_t MemoryBytes() const;

    static const uint32_t kPageEntries = 4096;
    // A page of more pieces than this holds its entries instead.
    static const size_t kMaxPieces = 64;

private:
    // Entries start to start + length - 1 of the page: each but the last
    // names the next entry, the last holds tail.
    struct Piece {
        uint16_t start;
        uint16_t length;
        uint32_t tail;
    };
    struct Page {
        std::unique_ptr<uint32_t[]> entries;  // when the page holds all 4096
        std::vector<Piece> pieces;            // else, sorted by start
    };

    static uint32_t PieceValue(const Piece& piece, uint64_t base, uint32_t offset);
    void SetInPieces(Page& page, uint64_t base, uint32_t offset, uint32_t value);
    static void Expand(Page& page, uint64_t base);

    std::vector<Page> pages_;
    uint64_t entries_;
};
