#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/PrintableText.h"
#include "common/Utf.h"

namespace {

TEST(PrintableTextTest, EscapesControlsAndMalformedUtf8) {
    const struct {
        const char* why;
        std::string text;
        std::string shown;
    } kCases[] = {
        {"plain text and a backslash stay", "a\\b c.txt", "a\\b c.txt"},
        {"a window-title sequence", "x\x1b]0;owned\x07y", "x\\033]0;owned\\ay"},
        {"clear screen", "\x1b[2J", "\\033[2J"},
        {"C names for BS to CR", "\b\t\n\v\f\r", "\\b\\t\\n\\v\\f\\r"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\000b\\177"},
        {"the C1 CSI, well-formed UTF-8", "\xc2\x9b" "31m", "\\302\\23331m"},
        {"NBSP, just past C1, stays", "\xc2\xa0", "\xc2\xa0"},
        {"accents and CJK stay", "caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},
        {"an emoji stays", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"a stray continuation byte", "a\x80z", "a\\200z"},
        {"a lead byte cut short keeps what follows", "\xe6\x97z", "\\346\\227z"},
        {"an overlong slash", "\xc0\xaf", "\\300\\257"},
        {"a UTF-8 surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
        {"0xFF", "\xff", "\\377"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.shown, EscapeControls(c.text)) << c.why;
        EXPECT_EQ(c.shown, EscapeControls(EscapeControls(c.text))) << c.why << ": escaping twice";
    }
    EXPECT_EQ("two\nlines \\033[2J\n", EscapeControlsKeepingLines("two\nlines \x1b[2J\n"));
    // Windows' ANSI code pages: bytes above 0x7F are characters.
    EXPECT_EQ("\\033[1m\x9b\xe9", EscapeControls("\x1b[1m\x9b\xe9", false));
}

// Whatever the bytes, what comes out is well-formed UTF-8 without a control
// character (checked with the project's own UTF-8 decoder).
TEST(PrintableTextTest, NothingActiveSurvivesRandomBytes) {
    std::mt19937 random(30);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 12, '\0');
        for (char& byte : text)
            byte = static_cast<char>(random() % 4 == 0 ? 0x80 + random() % 0x40 : random() % 256);
        const std::string shown = EscapeControls(text);
        for (size_t at = 0; at < shown.size();) {
            const uint32_t codePoint = DecodeUtf8(shown.data(), shown.size(), &at);
            ASSERT_NE(0xFFFDu, codePoint) << "malformed output for input of " << text.size() << " bytes";
            ASSERT_FALSE(codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) << "control " << codePoint;
        }
    }
}

TEST(PrintableTextTest, BufferHoldsWholeEscapesOnly) {
    char out[8];
    EXPECT_EQ(7u, EscapeControlsInto("ab\x1b" "cd", 5, true, false, out, sizeof out));
    EXPECT_STREQ("ab\\033c", out);
    EXPECT_EQ(2u, EscapeControlsInto("ab\x1b", 3, true, false, out, 6));  // "\033" would need 4 of the 3 left
    EXPECT_STREQ("ab", out);
    EXPECT_EQ(0u, EscapeControlsInto("\xe6\x97\xa5", 3, true, false, out, 3));  // never half a character
    EXPECT_EQ(5u, EscapeControlsInto("a\nb\r", 4, true, true, out, sizeof out));  // the log's line feeds stay
    EXPECT_STREQ("a\nb\\r", out);
}

TEST(PrintableTextTest, WindowsShowPictures) {
    EXPECT_EQ(std::wstring(L"a\x241b]0;t\x2407 \x2409\x2421"), ShowControls(L"a\x1b]0;t\x07 \t\x7f"));
    EXPECT_EQ(std::wstring(L"line\r\nbreaks"), ShowControls(L"line\r\nbreaks"));
    EXPECT_EQ(std::wstring(L"\xfffd x \xfffd"), ShowControls(L"\x9b x \xd800"));
    EXPECT_EQ(std::wstring(L"C:\\caf\xe9 \xd83d\xde00"), ShowControls(L"C:\\caf\xe9 \xd83d\xde00"));
}

}  // namespace
