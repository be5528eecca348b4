#pragma once
// The undo data of a conversion as a byte stream: the old contents of the
// sectors a conversion writes, saved before the first write that matters, so
// that the NTFS volume can be put back bit for bit after a finished
// conversion or one stopped at any point. The same stream is an undo file
// (`--undo FILE`) or lies in clusters of the volume itself (UndoArea.h).
//
// Layout (little-endian):
//   header, 64 bytes: "VZUNDO1\n", volume length in sectors (u64), NTFS
//     serial number (u64), CRC-32 of the original boot sector (u32), 4 zero
//     bytes, number of records (u64), sectors in all records (u64), 12 zero
//     bytes, CRC-32 of the 60 bytes before it.
//   one record per run of sectors, in the order the conversion writes them:
//     first sector (u64), sector count n (u32, at most kMaxRecordSectors),
//     flags (u32), n pairs of CRC-32s (old, new contents of each sector;
//     absent with kFreeZeros), the old contents (n * 512 bytes; absent with
//     kOldIsZeros; packed with kPacked), CRC-32 of the record's bytes before
//     it.
//   trailer, 16 bytes: "VZUNDEND", CRC-32 over the records' CRC-32s, 4 zero
//     bytes.
// Each sector a record names with checksums is then either as it was or as
// the conversion writes it; anything else means another volume or a changed
// one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace undo {

const uint32_t kSectorBytes = 512;
const size_t kHeaderBytes = 64;
const size_t kTrailerBytes = 16;
const size_t kRecordHeadBytes = 16;
const size_t kRecordCrcBytes = 4;
// The old contents were all zeros and are not stored.
const uint32_t kOldIsZeros = 1;
// With kOldIsZeros: sectors NTFS did not use that held zeros. Putting the
// zeros back is what restores them; nothing needs checking, so no checksums.
const uint32_t kFreeZeros = 2;
// The old contents packed, sector by sector: a 64-bit mask (bit i: the
// sector's 8-byte word i is not zero), then those words in order. NTFS's
// file records, which the FAT area of a volume often lies over, are half
// zeros; undo data kept in the volume is written and flushed, so every byte
// of it costs time and room.
const uint32_t kPacked = 4;
// No write of a conversion is longer (1 MiB), and a record is held whole
// while it is put back: this bounds the memory a hostile stream can ask for.
const uint32_t kMaxRecordSectors = 4096;
// Where NTFS keeps its volume serial number in the boot sector.
const size_t kNtfsSerialOffset = 0x48;

// What names the volume undo data belongs to: its length, and the NTFS
// serial number and checksum of the boot sector it had.
struct VolumeIdentity {
    uint64_t volumeSectors = 0;
    uint64_t ntfsSerial = 0;
    uint32_t bootCrc = 0;

    static VolumeIdentity Of(uint64_t volumeSectors, const uint8_t* bootSector);
    bool operator==(const VolumeIdentity& other) const {
        return volumeSectors == other.volumeSectors && ntfsSerial == other.ntfsSerial && bootCrc == other.bootCrc;
    }
    bool operator!=(const VolumeIdentity& other) const { return !(*this == other); }
};

struct Header {
    VolumeIdentity volume;
    uint64_t records = 0;
    uint64_t sectors = 0;
};

struct Record {
    uint64_t sector = 0;
    uint32_t count = 0;
    uint32_t flags = 0;
    std::vector<uint8_t> crcs;  // count pairs (old, new), empty with kFreeZeros
    std::vector<uint8_t> old;   // count sectors, empty with kOldIsZeros
    bool Zeros() const { return (flags & kOldIsZeros) != 0; }
    bool FreeZeros() const { return (flags & kFreeZeros) != 0; }
    uint32_t OldCrc(uint32_t i) const;
    uint32_t NewCrc(uint32_t i) const;
};

// The stream's bytes for a record of count sectors with these flags (not
// kPacked, whose length depends on the sectors).
uint64_t RecordBytes(uint32_t count, uint32_t flags);

// Writes a stream through put, which throws when the bytes cannot be kept.
// Without put it only counts what it would write.
class StreamWriter {
public:
    typedef std::function<void(const uint8_t*, size_t)> Put;
    explicit StreamWriter(Put put = Put()) : put_(put) {}

    void WriteHeader(const Header& header);
    // crcPairs: count pairs (old, new), null with kFreeZeros; old: count
    // sectors, null with kOldIsZeros. Each old CRC must be that of its
    // sector: the record's own checksum is made from them unless kPacked.
    void WriteRecord(uint64_t sector, uint32_t count, uint32_t flags, const uint8_t* crcPairs, const uint8_t* old);
    void WriteTrailer();

    uint64_t Bytes() const { return bytes_; }
    uint64_t Records() const { return records_; }
    uint64_t Sectors() const { return sectors_; }

private:
    void Emit(const void* bytes, size_t length, uint32_t* crc);
    // count sectors packed (kPacked), the checksum going on over them.
    void EmitPacked(const uint8_t* sectors, uint32_t count, uint32_t* crc);

    Put put_;
    std::vector<uint8_t> packed_;  // a piece of packed sectors
    uint32_t chain_ = 0;
    uint64_t bytes_ = 0, records_ = 0, sectors_ = 0;
};

// Where a stream is read from, from its start: an undo file or the volume's
// undo area.
class Source {
public:
    virtual ~Source() {}
    // Fills length bytes; false when the stream ends first or cannot be read.
    virtual bool Read(uint8_t* bytes, size_t length) = 0;
    // Whether every byte of the stream has been read.
    virtual bool AtEnd() = 0;
    virtual void Rewind() = 0;
};

// Thrown for a stream that is not a whole undo stream; why says what, in a
// few words.
struct Damaged {
    std::string why;
};

// Whether the bytes are all zeros, eight at a time: every sector a
// conversion writes over is tested.
bool AllZero(const uint8_t* bytes, size_t length);

// Reads and checks a stream record by record, holding one record at a time.
class StreamReader {
public:
    explicit StreamReader(Source& source) : source_(source) {}
    Header ReadHeader();  // rewinds first
    // The next record, checked against its own checksum and the volume's
    // length; false after the last, once the trailer is checked.
    bool Next(Record* record);

private:
    // One packed sector into sector (512 bytes); the checksum goes on over
    // the bytes read.
    uint32_t ReadPacked(uint8_t* sector, uint32_t crc);

    Source& source_;
    Header header_;
    uint64_t read_ = 0;
    uint64_t sectorsRead_ = 0;
    uint32_t chain_ = 0;
};

}  // namespace undo
