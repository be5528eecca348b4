// The command line's progress line and its two outputs (terminal, pipe).
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "cli/ProgressBar.h"
#include "cli/Ticker.h"

namespace {

TEST(ProgressBarTest, PercentIsTruncatedAndBounded) {
    const struct {
        float fraction;
        int percent;
    } kCases[] = {
        {0.0f, 0}, {0.02f, 2}, {0.38000003f, 38}, {0.89999998f, 90}, {0.999f, 99},
        {1.0f, 100}, {1.02f, 100}, {-0.5f, 0}, {NAN, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.percent, ProgressPercent(c.fraction)) << c.fraction;
}

TEST(ProgressBarTest, ElapsedTimeDropsWholeDays) {
    const struct {
        int64_t seconds;
        const char* text;
    } kCases[] = {
        {0, "Elapsed Time: 00:00:00"},
        {59, "Elapsed Time: 00:00:59"},
        {3661, "Elapsed Time: 01:01:01"},
        {86399, "Elapsed Time: 23:59:59"},
        {86400 + 3600 + 61, "Elapsed Time: 01:01:01"},
        {-5, "Elapsed Time: 00:00:00"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.text, FormatElapsedTime(c.seconds)) << c.seconds;
}

TEST(ProgressBarTest, LineShowsBarTimePercentAndStatus) {
    EXPECT_EQ("[###############...............]  Elapsed Time: 00:01:05   50%  Is converting NTFS to FAT32...",
              FormatProgressLine(0.5f, 65, "Is converting NTFS to FAT32...", 120));
    EXPECT_EQ("[..............................]  Elapsed Time: 00:00:00    0%",
              FormatProgressLine(0.0f, 0, "", 120));
    EXPECT_EQ("[##############################]  Elapsed Time: 00:00:03  100%  Converting NTFS to FAT32 is successful.",
              FormatProgressLine(1.0f, 3, "Converting NTFS to FAT32 is successful.", 120));
}

TEST(ProgressBarTest, LineNeverWrapsTheTerminal) {
    // "é" is two bytes but one column; the cut must not split one.
    std::string status;
    for (int i = 0; i < 80; ++i)
        status += "\xC3\xA9";
    for (int width = 1; width <= 200; ++width) {
        const std::string line = FormatProgressLine(0.42f, 7, status, width);
        size_t columns = 0;
        for (unsigned char c : line)
            columns += (c & 0xC0) != 0x80;
        EXPECT_LE(columns, static_cast<size_t>(width > 1 ? width - 1 : 0)) << width << ": " << line;
        if (width >= 15) {
            EXPECT_NE(std::string::npos, line.find("00:00:07")) << width << ": " << line;
            EXPECT_NE(std::string::npos, line.find("42%")) << width << ": " << line;
        }
        if (width >= 30) {
            EXPECT_NE(std::string::npos, line.find("Elapsed Time: 00:00:07   42%")) << width << ": " << line;
        }
        size_t leads = 0, continuations = 0;
        for (unsigned char c : line) {
            leads += c == 0xC3;
            continuations += c == 0xA9;
        }
        EXPECT_EQ(leads, continuations) << width << ": cut inside a character";
    }
    EXPECT_EQ("00:00:07  42%  \xC3\xA9", FormatProgressLine(0.42f, 7, status, 17));
    EXPECT_EQ("Elapsed Time: 00:00:07   42%", FormatProgressLine(0.42f, 7, "", 40));
}

std::string Captured(FILE* file) {
    std::fflush(file);
    std::string text;
    std::rewind(file);
    int c;
    while ((c = std::fgetc(file)) != EOF)
        text += static_cast<char>(c);
    return text;
}

TEST(ProgressBarTest, OffATerminalOnlyNewStatusTextsAppear) {
    FILE* out = std::tmpfile();
    ASSERT_NE(nullptr, out);
    {
        CProgressBar bar(out, false, 80, [] { return int64_t(100); });
        bar.SetProgress(0.02f);
        bar.SetStatusText(L"Initialize NTFS directory struct...");
        bar.SetProgress(0.2f);
        bar.SetStatusText(L"Initialize NTFS directory struct...");
        bar.SetProgress(0.4f);
        bar.SetStatusText(L"Is converting NTFS to FAT32...");
        bar.SetProgress(1.0f);
        bar.Finish();
    }
    EXPECT_EQ("Initialize NTFS directory struct...\nIs converting NTFS to FAT32...\n", Captured(out));
    std::fclose(out);
}

TEST(ProgressBarTest, OnATerminalOneLineIsRedrawnAndEnded) {
    FILE* out = std::tmpfile();
    ASSERT_NE(nullptr, out);
    int64_t now = 1000;
    {
        CProgressBar bar(out, true, 120, [&now] { return now; });
        bar.SetStatusText(L"Initialize NTFS directory struct...");
        bar.SetProgress(0.02f);
        bar.SetProgress(0.025f);  // same percent, same second: not redrawn
        now += 62;
        bar.SetProgress(0.4f);
        bar.Finish();
    }
    const std::string text = Captured(out);
    const std::string first = "\r" + FormatProgressLine(0.0f, 0, "Initialize NTFS directory struct...", 120) + "\033[K";
    const std::string second = "\r" + FormatProgressLine(0.02f, 0, "Initialize NTFS directory struct...", 120) + "\033[K";
    const std::string third = "\r" + FormatProgressLine(0.4f, 62, "Initialize NTFS directory struct...", 120) + "\033[K";
    EXPECT_EQ(first + second + third + "\n", text);
    std::fclose(out);
}

TEST(ProgressBarTest, TicksMoveTheClockWhileTheEngineIsSilent) {
    FILE* out = std::tmpfile();
    ASSERT_NE(nullptr, out);
    std::atomic<int64_t> now(500);
    {
        CProgressBar bar(out, true, 80, [&now] { return now.load(); });
        bar.Tick();  // nothing drawn yet: nothing to redraw
        bar.SetProgress(0.3f);
        bar.Tick();  // same second: no redraw
        now += 3;
        bar.Tick();
        bar.Resize(30);
        bar.Resize(30);  // same width: no redraw
        bar.Finish();
    }
    const std::string expected = "\r" + FormatProgressLine(0.3f, 0, "", 80) + "\033[K" +
                                 "\r" + FormatProgressLine(0.3f, 3, "", 80) + "\033[K" +
                                 "\r" + FormatProgressLine(0.3f, 3, "", 30) + "\033[K" + "\n";
    EXPECT_EQ(expected, Captured(out));
    std::fclose(out);
}

TEST(ProgressBarTest, TickerRedrawsWithoutTheEngine) {
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    FILE* out = fdopen(ends[1], "w");
    ASSERT_NE(nullptr, out);
    std::atomic<int64_t> now(0);
    CProgressBar bar(out, true, 80, [&now] { return now.load(); });
    bar.SetProgress(0.5f);
    const std::string later = FormatProgressLine(0.5f, 9, "", 80);
    std::string drawn;
    {
        CTicker ticker(std::chrono::milliseconds(10), [&bar] { bar.Tick(); });
        now = 9;
        // Reads what the ticker draws, for at most 20 s, until the new second shows.
        pollfd ready = {ends[0], POLLIN, 0};
        for (int i = 0; i < 200 && drawn.find(later) == std::string::npos; ++i) {
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char chunk[4096];
            const ssize_t got = read(ends[0], chunk, sizeof chunk);
            if (got > 0)
                drawn.append(chunk, static_cast<size_t>(got));
        }
    }
    EXPECT_NE(std::string::npos, drawn.find(later)) << drawn;
    std::fclose(out);
    close(ends[0]);
}

}  // namespace
