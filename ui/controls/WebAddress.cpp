/*
 * Picks the home or help address from one of two sites, depending on whether the given time is
 * past a fixed switch moment. The overload without a time uses the current clock.
 */
#include "ui/controls/WebAddress.h"

#include <ctime>

namespace {
// All web addresses of the program are here.
const wchar_t kProductHome[] = L"http://www.vuzazeduvu.example/";
const wchar_t kProductHelp[] = L"http://www.vuzazeduvu.example/help.html";
const wchar_t kMakerHome[] = L"http://www.dorodev.example/php/h.php?op=home";
const wchar_t kMakerHelp[] = L"http://www.dorodev.example/php/h.php?op=help";

const int64_t kProductSiteLifetime = 23328000;  // 270 days
}  // namespace

int64_t WebAddressSwitchMoment() {
  std::tm start = {};
  // tm_year counts from 1900 and tm_mon from 0, so month 9 is October.
  start.tm_year = 2012 - 1900;
  start.tm_mon = 9;
  start.tm_mday = 19;
  start.tm_isdst = -1;  // let the library decide daylight saving
  // mktime reads the fields as local time, so the moment shifts with the machine's time zone.
  return static_cast<int64_t>(std::mktime(&start)) + kProductSiteLifetime;
}

std::wstring WebPageAddress(WebPage page, int64_t nowSeconds) {
  // At exactly the switch moment the first site is still used.
  const bool makerSite = nowSeconds > WebAddressSwitchMoment();
  if (page == WebPage::Home) return makerSite ? kMakerHome : kProductHome;
  return makerSite ? kMakerHelp : kProductHelp;
}

std::wstring WebPageAddress(WebPage page) {
  return WebPageAddress(page, static_cast<int64_t>(std::time(nullptr)));
}
