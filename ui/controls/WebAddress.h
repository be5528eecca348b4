#pragma once
#include <cstdint>
#include <string>

// The product's web pages. Until the switch moment they live on the
// product's own site; after it, on the maker's site.
enum class WebPage { Home, Help };

// 19 October 2012 00:00 local time plus 270 days, in seconds since 1970.
int64_t WebAddressSwitchMoment();
// The address of a page at the time `nowSeconds`.
std::wstring WebPageAddress(WebPage page, int64_t nowSeconds);
// The address of a page now.
std::wstring WebPageAddress(WebPage page);

// Opens an address in the browser. Tests replace the opener to see what
// would have been opened; null puts the shell's opener back.
using WebPageOpener = void (*)(const std::wstring& address);
void SetWebPageOpener(WebPageOpener opener);
void OpenWebPage(WebPage page);
// Opens any address through the same opener.
void OpenWebAddress(const std::wstring& address);
