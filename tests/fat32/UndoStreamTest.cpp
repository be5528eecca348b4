// The undo stream read back as written, for every kind of record, and the
// damage a reader must refuse: it is untrusted once it has been on a disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/Crc32.h"
#include "engine/fat32/Layout.h"
#include "engine/write/SectorPacking.h"
#include "engine/write/UndoStream.h"

namespace {

const uint32_t kSector = undo::kSectorBytes;

// Serves a vector as the stream. It keeps a reference, so the vector must outlive the source.
class BytesSource : public undo::Source {
public:
    explicit BytesSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool Read(uint8_t* bytes, size_t length) override {
        // Comparing with what is left cannot overflow as at_ + length could, and at_ never passes
        // the size, so the subtraction does not wrap. A read that does not fit copies nothing and
        // leaves the position alone.
        if (length > bytes_.size() - at_)
            return false;
        std::memcpy(bytes, bytes_.data() + at_, length);
        at_ += length;
        return true;
    }
    bool AtEnd() override { return at_ == bytes_.size(); }
    void Rewind() override { at_ = 0; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// One record to write and to expect back. An empty old stands for sectors of zeros; otherwise it
// holds count whole sectors.
struct Written {
    uint64_t sector;
    uint32_t count;
    uint32_t flags;
    std::vector<uint8_t> old;
};

// Sectors with a few words set here and there, as file records are.
std::vector<uint8_t> HalfEmptySectors(uint32_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(size_t{count} * kSector, 0);
    // Setting one byte in 24 leaves long stretches of zeros between them, which gives packing
    // something to save.
    for (size_t i = 0; i < bytes.size(); i += 24)
        bytes[i] = static_cast<uint8_t>(seed + i);
    bytes.back() = 0x7F;  // the last word of the last sector
    return bytes;
}

// Builds eight bytes for each sector: the CRC-32 of its old contents, little-endian, then four
// bytes left at A5. Where old is empty, the CRC is that of a sector of zeros.
std::vector<uint8_t> Pairs(const std::vector<uint8_t>& old, uint32_t count) {
    std::vector<uint8_t> pairs(size_t{count} * 8, 0xA5);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t crc = old.empty() ? Crc32(std::vector<uint8_t>(kSector, 0).data(), kSector)
                                         : Crc32(&old[size_t{i} * kSector], kSector);
        fat32::putLe32(&pairs[size_t{i} * 8], crc);
    }
    return pairs;
}

std::vector<uint8_t> Stream(const std::vector<Written>& records, uint64_t* counted) {
    std::vector<uint8_t> bytes;
    undo::Header header;
    header.volume.volumeSectors = 1000;
    header.records = records.size();
    for (const Written& w : records)
        header.sectors += w.count;
    undo::StreamWriter counter;
    undo::StreamWriter out([&bytes](const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); });
    for (undo::StreamWriter* writer : {&counter, &out}) {
        writer->WriteHeader(header);
        for (const Written& w : records) {
            const std::vector<uint8_t> pairs = Pairs(w.old, w.count);
            writer->WriteRecord(w.sector, w.count, w.flags, (w.flags & undo::kFreeZeros) ? nullptr : pairs.data(),
                                w.old.empty() ? nullptr : w.old.data());
        }
        writer->WriteTrailer();
    }
    *counted = counter.Bytes();
    return bytes;
}

// One record for each kind: packed, stored as it is, zeros with pairs, and zeros without pairs.
// The sectors ascend and do not overlap.
const std::vector<Written> kRecords = {
    {16, 3, undo::kPacked, HalfEmptySectors(3, 1)},
    {40, 2, 0, HalfEmptySectors(2, 9)},
    {60, 4, undo::kOldIsZeros, {}},
    {90, 5, undo::kOldIsZeros | undo::kFreeZeros, {}},
};

TEST(UndoStreamTest, EveryKindOfRecordReadsBackAsWritten) {
    uint64_t counted = 0;
    const std::vector<uint8_t> bytes = Stream(kRecords, &counted);
    EXPECT_EQ(bytes.size(), counted) << "counting and writing disagree";
    EXPECT_LT(bytes.size(), 64 + 2 * (3 + 2) * kSector) << "packing saved nothing";
    BytesSource source(bytes);
    undo::StreamReader reader(source);
    EXPECT_EQ(1000u, reader.ReadHeader().volume.volumeSectors);
    undo::Record record;
    for (const Written& w : kRecords) {
        ASSERT_TRUE(reader.Next(&record));
        EXPECT_EQ(w.sector, record.sector);
        EXPECT_EQ(w.count, record.count);
        EXPECT_EQ(w.flags, record.flags);
        // For the two kinds of zeros this also requires the reader to leave old empty, and not to
        // carry over the bytes of the record before.
        EXPECT_TRUE(w.old == record.old) << "sector " << w.sector;
    }
    EXPECT_FALSE(reader.Next(&record));
}

// A packed record of many sectors, which the writer packs piece by piece:
// sectors with no word, every word and some words set, in runs that cross
// the pieces' ends. It reads back as written, and its packed bytes are
// what the format says: the mask, then the words that are not zero.
TEST(UndoStreamTest, LongPackedRecordReadsBackAsWritten) {
    const uint32_t count = 700;
    std::vector<uint8_t> old = HalfEmptySectors(count, 5);
    for (uint32_t i = 100; i < 300; ++i)
        std::memset(&old[size_t{i} * kSector], i % 2 ? 0 : 0xC3, kSector);
    std::memset(&old[size_t{127} * kSector], 0xEE, kSector);  // all 64 words, at a piece's end
    const std::vector<Written> records = {{8, count, undo::kPacked, old},
                                          {900, 1, undo::kPacked, HalfEmptySectors(1, 2)}};
    uint64_t counted = 0;
    const std::vector<uint8_t> bytes = Stream(records, &counted);
    EXPECT_EQ(bytes.size(), counted) << "counting and writing disagree";
    // The first sector: words 0, 3, 6, ... hold a byte (one every 24 bytes).
    const size_t first = undo::kHeaderBytes + undo::kRecordHeadBytes + size_t{count} * 8;
    ASSERT_GT(bytes.size(), first + 8);
    EXPECT_EQ(0x9249249249249249u, fat32::le64(&bytes[first]));
    EXPECT_EQ(5u, bytes[first + 8]) << "the first word follows its mask";
    BytesSource source(bytes);
    undo::StreamReader reader(source);
    reader.ReadHeader();
    undo::Record record;
    for (const Written& w : records) {
        ASSERT_TRUE(reader.Next(&record));
        EXPECT_EQ(w.count, record.count);
        EXPECT_TRUE(w.old == record.old) << "sector " << w.sector;
    }
    EXPECT_FALSE(reader.Next(&record));
}

// A sector packs the same on every processor: the vector path where the
// processor has one, and word by word. Sectors of no word, every word, each
// single word (a byte at its lowest and its highest end), and words set at
// random, each packed into room filled with another byte.
TEST(UndoStreamTest, SectorsPackAlikeWithAndWithoutVectors) {
    std::vector<std::vector<uint8_t>> sectors(2, std::vector<uint8_t>(kSector, 0));
    std::memset(sectors[1].data(), 0x5A, kSector);
    for (size_t word = 0; word < kSector / 8; ++word)
        for (size_t byte : {size_t{0}, size_t{7}}) {
            std::vector<uint8_t> one(kSector, 0);
            one[word * 8 + byte] = 0x80;
            sectors.push_back(one);
        }
    uint32_t seed = 12345;
    for (int n = 0; n < 200; ++n) {
        std::vector<uint8_t> sector(kSector, 0);
        for (size_t word = 0; word < kSector / 8; ++word) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0)
                sector[word * 8 + (seed >> 8) % 8] = static_cast<uint8_t>(seed >> 24 | 1);
        }
        sectors.push_back(sector);
    }
    for (size_t i = 0; i < sectors.size(); ++i) {
        std::vector<uint8_t> wide(undo::kPackedSectorMax, 0xEE), byWords(undo::kPackedSectorMax, 0x11);
        const size_t length = undo::PackSector(sectors[i].data(), wide.data());
        ASSERT_EQ(undo::PackSectorByWords(sectors[i].data(), byWords.data()), length) << "sector " << i;
        EXPECT_EQ(length, undo::PackedSectorBytes(sectors[i].data())) << "sector " << i;
        EXPECT_EQ(length, undo::PackedSectorBytesByWords(sectors[i].data())) << "sector " << i;
        EXPECT_TRUE(std::equal(wide.begin(), wide.begin() + length, byWords.begin())) << "sector " << i;
    }
}

// Every single byte changed, and every cut, is refused: never a record
// with other old contents than were written.
TEST(UndoStreamTest, AnyChangedByteOrCutIsRefused) {
    uint64_t counted = 0;
    const std::vector<uint8_t> good = Stream(kRecords, &counted);
    size_t refused = 0;
    // The last round, at == good.size(), drops the final byte instead of changing one, which makes
    // good.size() + 1 rounds in all.
    for (size_t at = 0; at <= good.size(); ++at) {
        std::vector<uint8_t> bytes = good;
        if (at < good.size())
            bytes[at] ^= 0x10;
        else
            bytes.pop_back();
        BytesSource source(bytes);
        undo::StreamReader reader(source);
        try {
            reader.ReadHeader();
            undo::Record record;
            // Damage may show only at a later record or at the trailer, so the stream is read
            // until Next returns false.
            while (reader.Next(&record)) {
            }
        } catch (const undo::Damaged&) {
            ++refused;
            continue;
        }
        ADD_FAILURE() << "a change at byte " << at << " was read as a whole stream";
    }
    EXPECT_EQ(good.size() + 1, refused);
}

}  // namespace

// A sector taken for zeros is not saved: one non-zero byte anywhere, in any
// length around the word and block steps of the test, must be seen.
TEST(UndoStreamTest, AllZeroSeesASingleByteAnywhere) {
    for (size_t length : {0, 1, 7, 8, 9, 63, 64, 65, 127, 128, 200, 512}) {
        std::vector<uint8_t> bytes(length + 1, 0);
        EXPECT_TRUE(undo::AllZero(bytes.data() + 1, length)) << length;
        for (size_t at = 0; at < length; ++at) {
            for (uint8_t value : {uint8_t{1}, uint8_t{0x80}}) {
                bytes[1 + at] = value;
                EXPECT_FALSE(undo::AllZero(bytes.data() + 1, length)) << length << " at " << at;
                bytes[1 + at] = 0;
            }
        }
        bytes[0] = 0xFF;  // before the bytes asked about
        EXPECT_TRUE(undo::AllZero(bytes.data() + 1, length)) << length;
    }
}
