// Directory bytes the parser must put together or refuse: long names across
// pieces, their order and checksum, the dot entries, deleted entries and the
// label, names that fill their last piece exactly, and names outside the BMP.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/fat32/DirEntry.h"
#include "engine/fat32/DirectoryParse.h"
#include "engine/fat32/Layout.h"
#include "tests/fat32/CaseName.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Short(const char* name11, uint8_t attributes = 0x20, uint32_t cluster = 0) {
    Bytes entry(32, 0);
    std::memcpy(entry.data(), name11, 11);
    entry[11] = attributes;
    fat32::putLe16(&entry[20], cluster >> 16);
    fat32::putLe16(&entry[26], cluster & 0xFFFF);
    return entry;
}

// The long-name entries of name for the short entry, in disk order.
Bytes LongFor(const std::u16string& name, const Bytes& shortEntry) {
    const uint8_t checksum = ShortNameChecksum(shortEntry.data());
    const size_t pieces = LongEntryCount(name.size());
    Bytes entries;
    for (size_t piece = pieces; piece-- > 0;) {
        Bytes entry(32, 0);
        const size_t start = piece * 13;
        MakeLongEntry(name.data() + start, std::min<size_t>(13, name.size() - start),
                      static_cast<uint8_t>((piece + 1) | (piece + 1 == pieces ? 0x40 : 0)), checksum, entry.data());
        entries.insert(entries.end(), entry.begin(), entry.end());
    }
    return entries;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kDots = Short(".          ", 0x10, 9) + Short("..         ", 0x10, 0);

struct Case {
    const char* why;
    Bytes bytes;
    bool isRoot;
    const char* fault;         // nullptr: parses
    std::u16string firstName;  // the first item's long name when it parses
};

Bytes Swapped(Bytes entries, size_t a, size_t b) {
    for (size_t i = 0; i < 32; ++i)
        std::swap(entries[a * 32 + i], entries[b * 32 + i]);
    return entries;
}

Bytes WithByte(Bytes entries, size_t at, uint8_t value) {
    entries[at] = value;
    return entries;
}

Bytes FirstEntry(const Bytes& entries) { return Bytes(entries.begin(), entries.begin() + 32); }

const Bytes kFile = Short("LONGNA~1TXT");
const std::u16string kThirteen = u"exactly13.txt";  // fills one piece, no terminator
const std::u16string kClef = u"\U0001D11E clef.txt";

const Case kCases[] = {
    {"a long name over two pieces", LongFor(u"a long name.txt", kFile) + kFile, true, nullptr, u"a long name.txt"},
    {"a name of exactly 13 units", LongFor(kThirteen, kFile) + kFile, true, nullptr, kThirteen},
    {"a surrogate pair kept as two units", LongFor(kClef, kFile) + kFile, true, nullptr, kClef},
    {"entries after the end mark are not read", kFile + Bytes(32, 0) + LongFor(u"orphan", kFile), true, nullptr, u""},
    {"a deleted item between two others",
     Short("FIRST   TXT") + WithByte(LongFor(u"gone file.txt", kFile), 0, 0xE5) + WithByte(kFile, 0, 0xE5) +
         Short("THIRD   TXT"),
     true, nullptr, u""},
    {"a subfolder with its dot entries", kDots + LongFor(u"a long name.txt", kFile) + kFile, false, nullptr,
     u"a long name.txt"},
    {"pieces out of order", Swapped(LongFor(u"a long name.txt", kFile), 0, 1) + kFile, true,
     "entry 0 is a long-name piece out of its order", u""},
    {"a piece missing", FirstEntry(LongFor(u"a long name.txt", kFile)) + kFile, true, "misses pieces", u""},
    {"a checksum of another short name", LongFor(u"a long name.txt", Short("OTHER   TXT")) + kFile, true,
     "belongs to another short name", u""},
    {"a long name with no short entry", LongFor(u"a long name.txt", kFile) + Bytes(32, 0), true,
     "the long name that starts at entry 0 has no short entry", u""},
    {"a long name before a deleted entry", LongFor(u"a long name.txt", kFile) + WithByte(kFile, 0, 0xE5), true,
     "has no short entry", u""},
    {"a piece numbered 0", WithByte(LongFor(u"short", kFile), 0, 0x40) + kFile, true, "impossible number", u""},
    {"a slash in a long name", LongFor(u"a/b.txt", kFile) + kFile, true, "holds a character FAT forbids", u""},
    {"a control character in a short name", Short("BAD\x01    TXT"), true, "entry 0 has a short name that FAT forbids",
     u""},
    {"dot entries in the root", kDots, true, "entry 0 is a dot entry out of its place", u""},
    {"a subfolder without dot entries", kFile, false, "entry 0 stands where", u""},
    {"a subfolder with \"..\" first", Swapped(kDots, 0, 1), false, "entry 0 is a dot entry out of its place", u""},
};

class DirectoryParseTest : public ::testing::TestWithParam<Case> {};

TEST_P(DirectoryParseTest, PutsTogetherOrRefuses) {
    const Case& c = GetParam();
    ParsedDirectory parsed;
    std::wstring fault;
    const bool ok = ParseDirectory(c.bytes.data(), c.bytes.size(), c.isRoot, &parsed, &fault);
    if (c.fault == nullptr) {
        ASSERT_TRUE(ok) << std::string(fault.begin(), fault.end());
        ASSERT_FALSE(parsed.entries.empty());
        EXPECT_EQ(c.firstName, parsed.entries[0].longName);
    } else {
        EXPECT_FALSE(ok);
        EXPECT_NE(std::string(fault.begin(), fault.end()).find(c.fault), std::string::npos)
            << std::string(fault.begin(), fault.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, DirectoryParseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return CaseName(info.param.why); });

TEST(DirectoryParse, KeepsTheRootLabelAndSkipsDeletedItems) {
    const Bytes bytes = Short("MY LABEL   ", 0x08) + Short("FIRST   TXT") + WithByte(Short("GONE    TXT"), 0, 0xE5) +
                        Short("\x05" "SCAPED TXT");
    ParsedDirectory parsed;
    std::wstring fault;
    ASSERT_TRUE(ParseDirectory(bytes.data(), bytes.size(), true, &parsed, &fault));
    EXPECT_TRUE(parsed.hasLabel);
    EXPECT_EQ(0, std::memcmp(parsed.label, "MY LABEL   ", 11));
    ASSERT_EQ(2u, parsed.entries.size());
    EXPECT_EQ(1u, parsed.entries[0].entryIndex);
    EXPECT_EQ(3u, parsed.entries[1].entryIndex);  // a leading 0x05 stands for 0xE5: an item, not a deleted one
}

}  // namespace
