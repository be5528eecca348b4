#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "common/ProgressInfor.h"

// The percentage the bar shows: the fraction times 100, truncated toward
// zero (0.999 shows 99), kept within 0..100.
int ProgressPercent(float fraction);

// "Elapsed Time: %H:%M:%S": hours without whole days, two digits each.
std::string FormatElapsedTime(int64_t seconds);

// One terminal line of at most width - 1 columns, so that it never wraps:
//   [#########...........]  Elapsed Time: 00:00:07   42%  status text
// The status text is cut to fit; on narrow terminals the bar shrinks, then
// goes, and below that the line is "00:00:07  42%" and what fits of the text.
std::string FormatProgressLine(float fraction, int64_t elapsedSeconds, const std::string& status,
                               int width);

// The command line's progress sink. On a terminal it redraws one line in
// place; elsewhere (a pipe, a log file) it prints each new status text on a
// line of its own and leaves the fraction out. The engine calls it on its
// thread and a ticker on another (Tick, Resize), so that the clock moves
// while the engine is busy and silent.
class CProgressBar : public IProgressInfor {
public:
    typedef std::function<int64_t()> Clock;  // seconds, any fixed origin

    CProgressBar(FILE* out, bool terminal, int width, Clock clock);
    void SetProgress(float fraction) override;
    void SetStatusText(const wchar_t* text) override;
    // Redraws the line when the clock or the width changed what it shows.
    void Tick();
    // The terminal's width changed.
    void Resize(int width);
    // Ends the redrawn line, so that what follows starts on a line of its own.
    void Finish();

private:
    void Redraw(bool force);

    std::mutex lock_;  // everything below, and the output stream
    FILE* out_;
    bool terminal_;
    int width_;
    Clock clock_;
    int64_t startSeconds_;
    float fraction_ = 0.0f;
    std::string status_;
    std::string drawn_;  // the line as last drawn, empty when none is open
};

// Seconds on a clock that does not jump with the wall clock.
int64_t MonotonicSeconds();
