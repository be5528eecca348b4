/*
 * Turns the conversion's numbers into a bar position and display texts, keeping no state and
 * touching no window.
 */
#include "ui/pages/ConversionTexts.h"

#include <cmath>

#include "common/SizeText.h"
#include "common/WinFormat.h"

int ProgressPosition(float fraction) {
  const double percent = static_cast<double>(fraction) * 100.0;
  if (!(percent > 0.0)) return 0;  // also NaN
  // Clamping comes before the cast, since converting a double outside int's range is undefined.
  if (percent >= 100.0) return 100;
  return static_cast<int>(percent);
}

std::wstring ElapsedTimeText(int64_t elapsedSeconds) {
  if (elapsedSeconds < 0) elapsedSeconds = 0;
  // Each unit is divided out before its remainder is taken: 3725 s gives 1 hour, 62 % 60 = 2
  // minutes and 5 seconds, so 01:02:05.
  const int hours = static_cast<int>(elapsedSeconds / 3600 % 24);
  const int minutes = static_cast<int>(elapsedSeconds / 60 % 60);
  const int seconds = static_cast<int>(elapsedSeconds % 60);
  return FormatW(L"%02d:%02d:%02d", hours, minutes, seconds);
}

// The position is printed as given, without clamping.
std::wstring ProgressLineText(int64_t elapsedSeconds, int position) {
  return L"Elapsed Time: " + ElapsedTimeText(elapsedSeconds) +
         FormatW(L"        Total Progress: %d%%", position);
}

std::wstring DetailsBlockText(const std::wstring& title, wchar_t driveLetter,
                              const std::wstring& label, int64_t totalBytes, int64_t freeBytes) {
  const std::wstring total = FormatSize(totalBytes);
  const std::wstring free = FormatSize(freeBytes);
  return FormatW(
      L"\r\n%s \r\n\t Drive Letter:\t%c \r\n\t Volume Label:\t%s \r\n\t Total Size:\t%s \r\n\t Free Space:\t%s\r\n\r\n",
      title.c_str(), driveLetter, label.c_str(), total.c_str(), free.c_str());
}
