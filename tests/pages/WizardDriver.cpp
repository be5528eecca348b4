// Drives the running wizard from outside, as a person would: it finds the
// main window (class "Zizu") and its controls by command id, clicks them,
// reads their texts and waits for states. Each argument group is one step;
// the first failing step ends the run with exit code 1 and says why.
//
//   wait-window SECONDS           the main window exists
//   click ID                      clicks the visible control with that id
//   click-at X Y                  clicks the window under a point of the
//                                 main window's client area
//   wait-text ID TEXT SECONDS     the visible control with that id reads TEXT
//   wait-visible ID SECONDS       a visible control with that id exists
//   expect-enabled ID 0|1         the visible control is (not) enabled
//   print-text ID                 writes the control's text to stdout
//   print-title                   writes the main window's title to stdout
//   answer-message CAPTION TEXT SECONDS
//                                 a message box with that caption whose text
//                                 holds TEXT is shown: press its OK button
//   wait-message CAPTION TEXT SECONDS
//                                 the same, leaving the box up
//   close                         asks the main window to close
//   wait-gone SECONDS             the main window has been destroyed
//   tree                          lists the main window's descendants
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HWND MainWindow() { return FindWindowW(L"Zizu", nullptr); }

struct Search {
  int id;
  HWND found;
};

BOOL CALLBACK FindVisibleId(HWND window, LPARAM param) {
  Search* search = reinterpret_cast<Search*>(param);
  if (GetDlgCtrlID(window) == search->id && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND VisibleControl(int id) {
  HWND main = MainWindow();
  if (!main) return nullptr;
  Search search = {id, nullptr};
  EnumChildWindows(main, FindVisibleId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
    return std::wstring();
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

// One line of UTF-8 on stdout, whatever the console's code page.
void PrintLine(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr,
                      nullptr);
  fwrite(bytes.data(), 1, bytes.size(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

template <typename Condition>
bool WaitFor(double seconds, Condition condition) {
  const DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds * 1000);
  for (;;) {
    if (condition()) return true;
    if (static_cast<LONG>(GetTickCount() - deadline) >= 0) return false;
    Sleep(100);
  }
}

// Steps on a control give the program a moment to show it (the main window
// exists a little before it and its page are shown).
const double kShowSeconds = 10;

HWND ShownControl(int id) {
  HWND control = nullptr;
  WaitFor(kShowSeconds, [&] { return (control = VisibleControl(id)) != nullptr; });
  return control;
}

void Click(HWND window, POINT client) {
  const LPARAM at = MAKELPARAM(client.x, client.y);
  PostMessageW(window, WM_MOUSEMOVE, 0, at);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(window, WM_LBUTTONUP, 0, at);
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  RECT rect = {};
  GetWindowRect(window, &rect);
  std::wstring text = TextOf(window);
  if (text.size() > 60) text = text.substr(0, 60) + L"...";
  for (wchar_t& c : text)
    if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
  wprintf(L"%p parent=%p id=%d class=%ls visible=%d enabled=%d rect=%ld,%ld,%ld,%ld text=\"%ls\"\n",
          static_cast<void*>(window), static_cast<void*>(GetParent(window)), GetDlgCtrlID(window),
          className, IsWindowVisible(window) ? 1 : 0, IsWindowEnabled(window) ? 1 : 0, rect.left,
          rect.top, rect.right, rect.bottom, text.c_str());
  return TRUE;
}

struct MessageBoxSearch {
  const std::wstring* caption;
  const std::wstring* text;
  HWND found;
  std::wstring seen;  // every message box text met, for the failure report
};

BOOL CALLBACK CollectText(HWND window, LPARAM param) {
  std::wstring* all = reinterpret_cast<std::wstring*>(param);
  *all += TextOf(window) + L"\n";
  return TRUE;
}

BOOL CALLBACK FindMessageBox(HWND window, LPARAM param) {
  MessageBoxSearch* search = reinterpret_cast<MessageBoxSearch*>(param);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring(className) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  std::wstring texts;
  EnumChildWindows(window, CollectText, reinterpret_cast<LPARAM>(&texts));
  const std::wstring caption = TextOf(window);
  search->seen += L"[" + caption + L"] " + texts;
  if (caption == *search->caption && texts.find(*search->text) != std::wstring::npos) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

int Fail(const std::wstring& why) {
  fwprintf(stderr, L"wizard-driver: %ls\n", why.c_str());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring step = argv[i];
    auto next = [&](const wchar_t* what) -> const wchar_t* {
      if (i + 1 >= argc) {
        Fail(step + L": missing " + what);
        ExitProcess(2);
      }
      return argv[++i];
    };
    if (step == L"wait-window") {
      double seconds = _wtof(next(L"seconds"));
      if (!WaitFor(seconds, [] { return MainWindow() != nullptr; }))
        return Fail(L"no main window");
    } else if (step == L"wait-gone") {
      double seconds = _wtof(next(L"seconds"));
      if (!WaitFor(seconds, [] { return MainWindow() == nullptr; }))
        return Fail(L"the main window is still there");
    } else if (step == L"click") {
      int id = _wtoi(next(L"id"));
      HWND control = ShownControl(id);
      if (!control) return Fail(L"no visible control " + std::to_wstring(id));
      if (!IsWindowEnabled(control)) return Fail(L"control " + std::to_wstring(id) + L" is disabled");
      RECT rect = {};
      GetClientRect(control, &rect);
      Click(control, POINT{rect.right / 2, rect.bottom / 2});
    } else if (step == L"click-at") {
      POINT point = {_wtoi(next(L"x")), 0};
      point.y = _wtoi(next(L"y"));
      HWND main = MainWindow();
      if (!main) return Fail(L"no main window");
      ClientToScreen(main, &point);
      HWND target = WindowFromPoint(point);
      if (!target) return Fail(L"no window under the point");
      ScreenToClient(target, &point);
      Click(target, point);
    } else if (step == L"wait-text") {
      int id = _wtoi(next(L"id"));
      std::wstring text = next(L"text");
      double seconds = _wtof(next(L"seconds"));
      std::wstring last;
      if (!WaitFor(seconds, [&] {
            HWND control = VisibleControl(id);
            last = control ? TextOf(control) : L"(no visible control)";
            return control && last == text;
          }))
        return Fail(L"control " + std::to_wstring(id) + L" reads \"" + last + L"\", not \"" + text + L"\"");
    } else if (step == L"wait-visible") {
      int id = _wtoi(next(L"id"));
      double seconds = _wtof(next(L"seconds"));
      if (!WaitFor(seconds, [&] { return VisibleControl(id) != nullptr; }))
        return Fail(L"no visible control " + std::to_wstring(id));
    } else if (step == L"expect-enabled") {
      int id = _wtoi(next(L"id"));
      bool enabled = _wtoi(next(L"0|1")) != 0;
      HWND control = ShownControl(id);
      if (!control) return Fail(L"no visible control " + std::to_wstring(id));
      if ((IsWindowEnabled(control) != FALSE) != enabled)
        return Fail(L"control " + std::to_wstring(id) + (enabled ? L" is disabled" : L" is enabled"));
    } else if (step == L"print-text") {
      int id = _wtoi(next(L"id"));
      HWND control = ShownControl(id);
      if (!control) return Fail(L"no visible control " + std::to_wstring(id));
      PrintLine(TextOf(control));
    } else if (step == L"print-title") {
      HWND main = MainWindow();
      if (!main) return Fail(L"no main window");
      PrintLine(TextOf(main));
    } else if (step == L"answer-message" || step == L"wait-message") {
      const std::wstring caption = next(L"caption");
      const std::wstring text = next(L"text");
      double seconds = _wtof(next(L"seconds"));
      MessageBoxSearch search = {&caption, &text, nullptr, std::wstring()};
      if (!WaitFor(seconds, [&] {
            search.found = nullptr;
            search.seen.clear();
            EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
          }))
        return Fail(L"no message box [" + caption + L"] with \"" + text + L"\"; shown: " +
                    (search.seen.empty() ? L"none" : search.seen));
      if (step == L"answer-message") PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else if (step == L"close") {
      HWND main = MainWindow();
      if (!main) return Fail(L"no main window");
      PostMessageW(main, WM_CLOSE, 0, 0);
    } else if (step == L"tree") {
      HWND main = MainWindow();
      if (!main) return Fail(L"no main window");
      EnumChildWindows(main, PrintWindow, 0);
      fflush(stdout);
    } else {
      return Fail(L"unknown step " + step);
    }
  }
  return 0;
}
