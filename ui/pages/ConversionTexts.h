#pragma once
#include <cstdint>
#include <string>

// The texts of the conversion page that are pure functions of numbers, kept
// apart from the window code so that they can be checked on any system.

// The progress bar position (0..100) for a fraction of the whole conversion:
// the fraction times 100, truncated toward zero, computed in double so that
// the single-precision 0.9 the job reports (0.89999998) stays 89 instead of
// rounding up to 90 in float arithmetic. Out-of-range fractions are clamped.
int ProgressPosition(float fraction);

// "HH:MM:SS" of an elapsed time; the hours wrap at a day (25 h reads
// 01:00:00). A negative time (the clock was set back) reads 00:00:00.
std::wstring ElapsedTimeText(int64_t elapsedSeconds);

// The line under the progress bar while the NTFS-to-FAT32 job runs:
// "Elapsed Time: HH:MM:SS        Total Progress: N%".
std::wstring ProgressLineText(int64_t elapsedSeconds, int position);

// The volume's details as the output box shows them when the page opens.
std::wstring DetailsBlockText(const std::wstring& title, wchar_t driveLetter,
                              const std::wstring& label, int64_t totalBytes, int64_t freeBytes);
