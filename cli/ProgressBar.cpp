#include "cli/ProgressBar.h"

#include <chrono>
#include <cmath>

#include "common/PrintableText.h"
#include "common/TextConv.h"

namespace {

const int kWidestBar = 30;
const int kNarrowestBar = 10;

// Bytes of the longest prefix of UTF-8 text with at most columns characters.
size_t Utf8PrefixBytes(const std::string& text, size_t columns) {
    size_t bytes = 0;
    size_t characters = 0;
    while (bytes < text.size()) {
        if (characters == columns)
            break;
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
            ++bytes;
        ++characters;
    }
    return bytes;
}

}  // namespace

int ProgressPercent(float fraction) {
    if (!(fraction > 0.0f))  // also a NaN
        return 0;
    if (fraction >= 1.0f)
        return 100;
    return static_cast<int>(fraction * 100.0f);  // single precision, as the bar gets it
}

std::string FormatElapsedTime(int64_t seconds) {
    if (seconds < 0)
        seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "Elapsed Time: %02d:%02d:%02d",
                  static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return text;
}

std::string FormatProgressLine(float fraction, int64_t elapsedSeconds, const std::string& status,
                               int width) {
    const int percent = ProgressPercent(fraction);
    const int columns = width > 1 ? width - 1 : 0;
    char tail[64];
    std::snprintf(tail, sizeof tail, "  %s  %3d%%", FormatElapsedTime(elapsedSeconds).c_str(), percent);
    std::string line;
    int barWidth = columns - 2 - static_cast<int>(std::string(tail).size()) - 2;
    if (barWidth > kWidestBar)
        barWidth = kWidestBar;
    if (barWidth >= kNarrowestBar) {
        const int filled = percent * barWidth / 100;
        line = "[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "]" + tail;
    } else if (columns >= static_cast<int>(std::string(tail).size()) - 2) {
        line = tail + 2;
    } else {
        // "00:00:07  42%": the clock and the percentage alone.
        const std::string clock = FormatElapsedTime(elapsedSeconds).substr(14);
        std::snprintf(tail, sizeof tail, "%s %3d%%", clock.c_str(), percent);
        line = tail;
    }
    if (!status.empty())
        line += "  " + status;
    return line.substr(0, Utf8PrefixBytes(line, columns));
}

CProgressBar::CProgressBar(FILE* out, bool terminal, int width, Clock clock)
    : out_(out), terminal_(terminal), width_(width), clock_(clock), startSeconds_(clock()) {}

void CProgressBar::SetProgress(float fraction) {
    if (std::isnan(fraction))
        return;
    std::lock_guard<std::mutex> hold(lock_);
    fraction_ = fraction;
    if (terminal_)
        Redraw(false);
}

void CProgressBar::SetStatusText(const wchar_t* text) {
    // Status texts may one day name a file: no control character reaches the terminal.
    std::string status = text ? EscapeControls(WideToAnsi(text)) : std::string();
    std::lock_guard<std::mutex> hold(lock_);
    if (status == status_)
        return;
    status_ = status;
    if (terminal_) {
        Redraw(true);
    } else {
        std::fprintf(out_, "%s\n", status_.c_str());
        std::fflush(out_);
    }
}

void CProgressBar::Redraw(bool force) {
    const std::string line = FormatProgressLine(fraction_, clock_() - startSeconds_, status_, width_);
    if (!force && line == drawn_)
        return;
    // Back to the line's start, the new text, then clear what an older and
    // longer text left to the right.
    std::fprintf(out_, "\r%s\033[K", line.c_str());
    std::fflush(out_);
    drawn_ = line;
}

void CProgressBar::Tick() {
    std::lock_guard<std::mutex> hold(lock_);
    if (terminal_ && !drawn_.empty())
        Redraw(false);
}

void CProgressBar::Resize(int width) {
    std::lock_guard<std::mutex> hold(lock_);
    if (width == width_)
        return;
    width_ = width;
    if (terminal_ && !drawn_.empty())
        Redraw(true);
}

void CProgressBar::Finish() {
    std::lock_guard<std::mutex> hold(lock_);
    if (terminal_ && !drawn_.empty()) {
        Redraw(false);
        std::fputc('\n', out_);
        std::fflush(out_);
        drawn_.clear();
    }
}

int64_t MonotonicSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
