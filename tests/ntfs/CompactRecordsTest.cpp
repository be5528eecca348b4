// $MFT records held to the bytes they use come back byte for byte as they
// were built: update sequence words put back at every 512 bytes, records
// whose attributes reach past a sector's end, records never stored, and
// reads that start and end inside records.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ntfs/CompactRecords.h"
#include "engine/ntfs/Layout.h"
#include "engine/ntfs/RecordBuilder.h"

namespace {

std::vector<uint8_t> RecordWith(uint32_t recordSize, uint64_t number, size_t valueBytes, uint8_t fill) {
    RecordBuilder builder(recordSize, number, 1, ntfs::kRecordInUse);
    const std::vector<uint8_t> value(valueBytes, fill);
    EXPECT_TRUE(builder.AddResident(ntfs::kTypeData, u"", value.data(), value.size()));
    return builder.Finish();
}

TEST(CompactRecordsTest, RecordsComeBackAsBuilt) {
    for (uint32_t recordSize : {1024u, 4096u}) {
        SCOPED_TRACE(recordSize);
        const std::vector<std::vector<uint8_t>> records = {
            FreeRecord(recordSize, 0),
            RecordWith(recordSize, 1, 40, 0x11),                   // a small file's record
            RecordWith(recordSize, 2, 480, 0x22),                  // attributes across the first sector's end
            RecordWith(recordSize, 3, recordSize - 200, 0x33),     // nearly full
            RecordWith(recordSize, 4, 300, 0x00),                  // a value of zeros before the end marker
        };
        CompactRecords compact;
        compact.Reset(records.size() + 1, recordSize);  // the last one never stored
        std::vector<uint8_t> whole;
        for (size_t r = 0; r < records.size(); ++r) {
            compact.Store(r, records[r]);
            whole.insert(whole.end(), records[r].begin(), records[r].end());
        }
        whole.resize(whole.size() + recordSize, 0);
        ASSERT_EQ(whole.size(), compact.TotalBytes());
        EXPECT_FALSE(compact.Stored(records.size()));
        EXPECT_EQ(ntfs::kRecordInUse, compact.Flags(1));
        EXPECT_EQ(0u, compact.Flags(0));

        std::vector<uint8_t> out(whole.size(), 0xEE);
        compact.CopyOut(0, out.data(), out.size());
        EXPECT_EQ(whole, out);
        // Pieces that start and end inside records, as the writer's chunks do.
        for (uint64_t from : {uint64_t{1}, uint64_t{510}, uint64_t{recordSize - 3}, uint64_t{2 * recordSize + 700}}) {
            const size_t length = recordSize + 37;
            std::vector<uint8_t> piece(length, 0xEE);
            compact.CopyOut(from, piece.data(), length);
            EXPECT_TRUE(std::equal(piece.begin(), piece.end(), whole.begin() + from)) << from;
        }
        // Held smaller than the records themselves.
        EXPECT_LT(compact.MemoryBytes(), whole.size());
    }
}

}  // namespace
