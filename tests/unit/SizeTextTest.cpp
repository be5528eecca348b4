#include <gtest/gtest.h>

#include "common/SizeText.h"

namespace {

const int64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024, PiB = TiB * 1024;

TEST(SizeTextTest, FormatSize) {
    const struct {
        int64_t bytes;
        const wchar_t* text;
    } kCases[] = {
        {0, L"0.000 B"},
        {512, L"512.0 B"},
        {1000, L"1000 B"},
        {1023, L"1023 B"},
        {1536, L"1.500 KB"},
        {4096, L"4.000 KB"},
        {8 * GiB - 2 * MiB, L"7.998 GB"},
        {256 * GiB - 8 * KiB, L"256.0 GB"},  // rounds up within the unit
        {TiB, L"1.000 TB"},
        {2 * PiB, L"2048 TB"},               // no unit above TB
        {MiB - 1, L"1024 KB"},               // rounding never moves to the next unit
        {-1, L"-1.000 B"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(std::wstring(c.text), FormatSize(c.bytes)) << "bytes " << c.bytes;
}

TEST(SizeTextTest, FileSystemTypeName) {
    EXPECT_EQ(L"NTFS", FileSystemTypeName(1));
    EXPECT_EQ(L"FAT12", FileSystemTypeName(2));
    EXPECT_EQ(L"FAT16", FileSystemTypeName(3));
    EXPECT_EQ(L"FAT32", FileSystemTypeName(4));
    EXPECT_EQ(L"", FileSystemTypeName(0));
    EXPECT_EQ(L"", FileSystemTypeName(5));
}

}  // namespace
