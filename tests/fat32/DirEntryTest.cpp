#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/fat32/DirEntry.h"
#include "engine/fat32/DosTime.h"
#include "engine/fat32/ShortName.h"

using namespace fat32;

namespace {

// 2009-07-15 12:00:00 UTC; any time zone keeps it in July 2009.
const uint64_t kJuly2009 = 128921328000000000ULL;

ShortNameField Field(const char* eleven) {
    ShortNameField field;
    std::memcpy(field.data(), eleven, 11);
    return field;
}

std::u16string UnitsAt(const uint8_t* entry, std::initializer_list<int> offsets) {
    std::u16string units;
    for (int offset : offsets)
        units.push_back(static_cast<char16_t>(le16(entry + offset)));
    return units;
}

const std::initializer_list<int> kAllUnitOffsets = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

TEST(DirEntryTest, ShortNameChecksum) {
    const struct {
        const char* name;
        uint8_t checksum;
    } kCases[] = {
        // The first from the FAT documentation's example, the others as mtools
        // wrote them for long names copied onto a FAT32 image.
        {"README  TXT", 0x73},
        {"LONGFI~1TXT", 0xD4},
        {"AB~1    TXT", 0xEC},
        {"VERYLO~1HTM", 0x37},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.checksum, ShortNameChecksum(reinterpret_cast<const uint8_t*>(c.name))) << c.name;
}

TEST(DirEntryTest, LongEntryForReadme) {
    const std::u16string name = u"readme.txt";
    uint8_t entry[32];
    MakeLongEntry(name.data(), name.size(), 0x41, 0x73, entry);
    EXPECT_EQ(0x41, entry[0]);
    EXPECT_EQ(u"readme.txt\0\xFFFF\xFFFF" + std::u16string(), UnitsAt(entry, kAllUnitOffsets).substr(0, 10));
    EXPECT_EQ(std::u16string(u"\x0000\xFFFF\xFFFF", 3), UnitsAt(entry, kAllUnitOffsets).substr(10));
    EXPECT_EQ(0x0F, entry[11]);
    EXPECT_EQ(0, entry[12]);
    EXPECT_EQ(0x73, entry[13]);
    EXPECT_EQ(0, le16(entry + 26));
}

TEST(DirEntryTest, EntrySetsInDirectoryOrder) {
    const struct {
        const char* why;
        std::u16string longName;
        std::vector<uint8_t> ordinals;
        size_t unitsInLastPiece;
    } kCases[] = {
        {"no long name: the short entry alone", u"", {}, 0},
        {"13 units: one entry, no terminator", u"abcdefghijklm", {0x41}, 13},
        {"26 units: two full entries", u"abcdefghijklmnopqrstuvwxyz", {0x42, 0x01}, 13},
        {"27 units: the third piece holds one", u"abcdefghijklmnopqrstuvwxyz0", {0x43, 0x02, 0x01}, 1},
        {"255 units: twenty entries", std::u16string(255, u'x'),
         {0x54, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 8},
    };
    uint8_t shortEntry[32];
    uint8_t checksum = EncodeShortEntry(Field("LONGNA~1TXT"), 0x20, {kJuly2009, kJuly2009, kJuly2009}, 7, 99, shortEntry);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        std::vector<uint8_t> set = BuildEntrySet(shortEntry, checksum, c.longName.data(), c.longName.size());
        ASSERT_EQ(32 * (c.ordinals.size() + 1), set.size());
        EXPECT_EQ(set.size(), EntrySetSize(c.longName.size()));
        EXPECT_EQ(0, std::memcmp(&set[set.size() - 32], shortEntry, 32));
        std::u16string joined;
        for (size_t i = 0; i < c.ordinals.size(); ++i) {
            const uint8_t* entry = &set[i * 32];
            EXPECT_EQ(c.ordinals[i], entry[0]) << "entry " << i;
            EXPECT_EQ(checksum, entry[13]);
            EXPECT_EQ(0x0F, entry[11]);
            // Pieces are read from the short entry backwards.
            std::u16string units = UnitsAt(&set[(c.ordinals.size() - 1 - i) * 32], kAllUnitOffsets);
            joined += i + 1 < c.ordinals.size() ? units : units.substr(0, c.unitsInLastPiece);
        }
        EXPECT_EQ(std::u16string(c.longName.begin(), c.longName.end()), joined);
        if (!c.ordinals.empty() && c.unitsInLastPiece < 13) {
            std::u16string last = UnitsAt(set.data(), kAllUnitOffsets);
            EXPECT_EQ(0, last[c.unitsInLastPiece]);
            for (size_t k = c.unitsInLastPiece + 1; k < 13; ++k)
                EXPECT_EQ(0xFFFF, last[k]);
        }
    }
}

TEST(DirEntryTest, ShortEntryFields) {
    uint8_t entry[32];
    uint8_t checksum =
        EncodeShortEntry(Field("README  TXT"), 0x21, {kJuly2009, kJuly2009, kJuly2009}, 0x12345678, 0xDEADBEEF, entry);
    EXPECT_EQ(0x73, checksum);
    EXPECT_EQ(0, std::memcmp(entry, "README  TXT", 11));
    EXPECT_EQ(0x21, entry[11]);
    EXPECT_EQ(0, entry[12]);
    EXPECT_EQ(0, entry[13]);
    EXPECT_EQ(0x1234, le16(entry + 20));
    EXPECT_EQ(0x5678, le16(entry + 26));
    EXPECT_EQ(0xDEADBEEFu, le32(entry + 28));
    DosDateTime dos = DosDateTimeFromFileTime(kJuly2009);
    EXPECT_EQ(dos.time, le16(entry + 14));
    EXPECT_EQ(dos.date, le16(entry + 16));
    EXPECT_EQ(dos.date, le16(entry + 18));
    EXPECT_EQ(dos.time, le16(entry + 22));
    EXPECT_EQ(dos.date, le16(entry + 24));
    EXPECT_EQ((2009 - 1980) << 9 | 7 << 5, dos.date & 0xFFE0);

    EncodeShortEntry(Field("readme  txt"), 0x20, {0, 0, 0}, 0, 0, entry);
    EXPECT_EQ(0x18, entry[12]) << "lower-case base and extension";
}

TEST(DirEntryTest, AttributesFromNtfsFlags) {
    const struct {
        const char* why;
        uint32_t flags;
        uint8_t attributes;
    } kCases[] = {
        {"archive file", 0x20, 0x20},
        {"read-only hidden system", 0x07, 0x07},
        {"directory name flag", 0x10000000, 0x10},
        {"hidden directory", 0x10000002, 0x12},
        {"0x08 would make a label or a long-name entry", 0x0F, 0x07},
        {"0x10 on a file would make it a directory", 0x30, 0x20},
        {"device and high flags", 0x00000840, 0x00},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.attributes, FatAttributesFromNtfs(c.flags)) << c.why;
}

TEST(DirEntryTest, DotEntries) {
    uint8_t dirEntry[32];
    EncodeShortEntry(Field("DOCS       "), 0x10000000, {kJuly2009, kJuly2009, kJuly2009}, 0x10005, 0, dirEntry);
    const struct {
        const char* why;
        uint32_t flags;
        uint32_t parent;
    } kCases[] = {
        {"parent is the root", 0x10000000, 0},
        {"deeper, cluster above 65535", 0x10000002, 0x20007},
        {"name without the directory flag", 0x00000000, 9},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        EncodeShortEntry(Field("DOCS       "), c.flags, {kJuly2009, kJuly2009, kJuly2009}, 0x10005, 0, dirEntry);
        uint8_t dots[64];
        MakeDotEntriesFromEntry(dirEntry, c.parent, dots);
        EXPECT_EQ(0, std::memcmp(dots, ".          ", 11));
        EXPECT_EQ(0, std::memcmp(dots + 32, "..         ", 11));
        for (const uint8_t* e : {dots, dots + 32}) {
            EXPECT_EQ(FatAttributesFromNtfs(c.flags) | 0x10, e[11]);
            EXPECT_EQ(0, e[12]);
            EXPECT_EQ(0, std::memcmp(e + 13, dirEntry + 13, 7)) << "times";
            EXPECT_EQ(0, std::memcmp(e + 22, dirEntry + 22, 4)) << "times";
            EXPECT_EQ(0u, le32(e + 28));
        }
        EXPECT_EQ(0x0001, le16(dots + 20));
        EXPECT_EQ(0x0005, le16(dots + 26));
        EXPECT_EQ(c.parent >> 16, le16(dots + 32 + 20));
        EXPECT_EQ(c.parent & 0xFFFF, le16(dots + 32 + 26));
    }
}

TEST(DirEntryTest, VolumeLabelEntry) {
    const struct {
        const char* label;
        const char* name;
    } kCases[] = {
        {"DATA", "DATA       "},
        {"my data", "my data    "},                // copied as it is, no upper-casing
        {"A LONG LABEL TEXT", "A LONG LABE"},      // first 11 bytes
    };
    for (const auto& c : kCases) {
        uint8_t entry[32];
        EncodeVolumeLabelEntry(c.label, std::strlen(c.label), kJuly2009, entry);
        EXPECT_EQ(0, std::memcmp(entry, c.name, 11)) << c.label;
        EXPECT_EQ(0x08, entry[11]);
        DosDateTime dos = DosDateTimeFromFileTime(kJuly2009);
        EXPECT_EQ(dos.time, le16(entry + 22));
        EXPECT_EQ(dos.date, le16(entry + 24));
        for (int i : {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 26, 27, 28, 29, 30, 31})
            EXPECT_EQ(0, entry[i]) << c.label << " byte " << i;
    }
}

}  // namespace
