#include <windows.h>
#include <shellapi.h>

#include "ui/controls/WebAddress.h"

namespace {
void ShellOpen(const std::wstring& address) {
  // The shell's answer is not looked at: there is nothing to do about a
  // browser that does not start.
  ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOW);
}
WebPageOpener g_opener = ShellOpen;
}  // namespace

void SetWebPageOpener(WebPageOpener opener) { g_opener = opener ? opener : ShellOpen; }

void OpenWebPage(WebPage page) { g_opener(WebPageAddress(page)); }

void OpenWebAddress(const std::wstring& address) { g_opener(address); }
