// The rules that keep damaged or crafted attribute headers, attribute lists
// and boot sectors from being read as something they are not.
#include <gtest/gtest.h>

#include "engine/ntfs/AttrFactory.h"
#include "engine/ntfs/NTFSVolume.h"

namespace {

// Attributes in records and entries of attribute lists alike.
TEST(AttrRulesTest, OnlyASlotsExactTypeIsFiledInIt) {
    const struct {
        const char* why;
        uint32_t type;
        bool slotType;
    } kCases[] = {
        {"$STANDARD_INFORMATION", 0x10, true},
        {"$ATTRIBUTE_LIST", 0x20, true},
        {"$DATA", 0x80, true},
        {"$LOGGED_UTILITY_STREAM, the last slot", 0x100, true},
        {"0x11 shares $STANDARD_INFORMATION's slot", 0x11, false},
        {"0x21 shares $ATTRIBUTE_LIST's slot", 0x21, false},
        {"0x35 shares $FILE_NAME's slot", 0x35, false},
        {"0x91 shares $INDEX_ROOT's slot", 0x91, false},
        {"0x110 is beyond the last slot", 0x110, false},
        {"0 comes before the first", 0, false},
        {"0x1000 wraps into slot 31 of a mask", 0x1000, false},
        {"the end marker", 0xFFFFFFFF, false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.slotType, IsSlotType(c.type)) << c.why;
    }
}

TEST(AttrRulesTest, FixedStructuresHaveOneForm) {
    const struct {
        uint32_t type;
        bool resident, nonResident;
    } kCases[] = {
        {0x10, true, false}, {0x30, true, false}, {0x60, true, false}, {0x70, true, false},
        {0x90, true, false}, {0xA0, false, true}, {0x20, true, true},  {0x80, true, true},
        {0xB0, true, true},  {0x50, true, true},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.resident, FormAllowed(c.type, false)) << std::hex << c.type;
        EXPECT_EQ(c.nonResident, FormAllowed(c.type, true)) << std::hex << c.type;
    }
}

TEST(AttrRulesTest, RecordAndIndexBlockSizesThatHoldTheirStructures) {
    const struct {
        const char* why;
        int8_t value;
        uint32_t clusterSize, size;
    } kCases[] = {
        {"-10: 1024 bytes", -10, 4096, 1024},
        {"-12: 4096 bytes", -12, 512, 4096},
        {"-9: one sector", -9, 4096, 512},
        {"2 clusters of 4096", 2, 4096, 8192},
        {"1 cluster of 512", 1, 512, 512},
        {"-1: 2 bytes hold no header", -1, 4096, 0},
        {"-8: 256 bytes are less than a sector", -8, 4096, 0},
        {"1 cluster of 256 bytes", 1, 256, 0},
        {"3 clusters of 768 bytes are no whole sectors", 3, 768, 0},
        {"-17: 128 KiB is beyond NTFS", -17, 4096, 0},
        {"0", 0, 4096, 0},
        {"-128", -128, 4096, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.size, StructureSize(c.value, c.clusterSize)) << c.why;
}

}  // namespace
