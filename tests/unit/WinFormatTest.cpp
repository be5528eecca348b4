#include <gtest/gtest.h>

#include <cstdint>

#include "common/Utf.h"
#include "common/WinFormat.h"

namespace {

// The program's formats are written with the Windows conventions; they must
// give the same text on every platform.
TEST(WinFormatTest, NarrowFormats) {
    EXPECT_EQ("s:-9000000000 n:7", FormatA("s:%I64d n:%d", static_cast<int64_t>(-9000000000LL), 7));
    EXPECT_EQ("18446744073709551615", FormatA("%I64u", UINT64_MAX));
    EXPECT_EQ("wide|narrow|W", FormatA("%ws|%s|%c", L"wide", "narrow", 'W'));
    EXPECT_EQ("[ab   ][  abc][ab]", FormatA("[%-5ws][%5S][%.2s]", L"ab", L"abc", "abcdef"));
    EXPECT_EQ("0x00ff 3.14 100%", FormatA("0x%04x %.2f 100%%", 255, 3.14159));
}

TEST(WinFormatTest, WideFormats) {
    EXPECT_EQ(L"wide|narrow|narrow", FormatW(L"%s|%hs|%S", L"wide", "narrow", "narrow"));
    EXPECT_EQ(L"C:\\ 1234567890123", FormatW(L"%c:\\ %I64d", L'C', static_cast<int64_t>(1234567890123LL)));
    EXPECT_EQ(L"7.998 GB", FormatW(L"%.3f GB", 7.998));
}

TEST(WinFormatTest, CutsToCapacityAndTerminates) {
    char narrow[6];
    auto cut = [&](const char* format, ...) {
        va_list args;
        va_start(args, format);
        size_t written = VFormatA(narrow, sizeof narrow, format, args);
        va_end(args);
        return written;
    };
    EXPECT_EQ(5u, cut("%s-%d", "abcdefgh", 1));
    EXPECT_STREQ("abcde", narrow);
    EXPECT_EQ(3u, cut("%d", 123));
    EXPECT_STREQ("123", narrow);
    // FormatA grows its buffer instead of cutting.
    EXPECT_EQ(std::string(5000, 'z'), FormatA("%s", std::string(5000, 'z').c_str()));
}

TEST(WinFormatTest, Utf16AndUtf8RoundTrip) {
    const struct {
        const char* why;
        std::wstring wide;
        std::string utf8;
    } kCases[] = {
        {"ascii", L"abc", "abc"},
        {"two-byte", std::wstring(1, wchar_t(0xE9)), "\xC3\xA9"},
        {"surrogate pair", {wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.utf8, Utf16ToUtf8(c.wide.data(), c.wide.size())) << c.why;
        EXPECT_EQ(c.wide, Utf8ToUtf16(c.utf8.data(), c.utf8.size())) << c.why;
    }
    // Malformed input from disk never fails: it becomes U+FFFD.
    std::wstring lone{wchar_t(0xD800), L'a'};
    EXPECT_EQ("\xEF\xBF\xBD" "a", Utf16ToUtf8(lone.data(), lone.size()));
    std::wstring reversed{wchar_t(0xDE00), wchar_t(0xD83D)};
    EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD", Utf16ToUtf8(reversed.data(), reversed.size()));
    std::string cut = "\xE2\x82";
    EXPECT_EQ(std::wstring(1, wchar_t(0xFFFD)), Utf8ToUtf16(cut.data(), cut.size()));
}

}  // namespace
