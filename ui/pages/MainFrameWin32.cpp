#include "ui/pages/MainFrame.h"

#include <string>

#include "process/Log.h"
#include "process/UserMessage.h"
#include "ui/controls/BasePage.h"
#include "ui/controls/window/WaitCursor.h"
#include "ui/pages/HomePage.h"

namespace {
const wchar_t kWindowClass[] = L"Zizu";
const wchar_t kPageClass[] = L"ZizuPage";
const int kIconResource = 128;
const int kCreateWidth = 610;
const int kCreateHeight = 480;

bool RegisterPageClass(HINSTANCE instance) {
  WNDCLASSW pageClass = {};
  pageClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  pageClass.lpfnWndProc = CWnd::ClassWindowProc();
  pageClass.hInstance = instance;
  pageClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  pageClass.lpszClassName = kPageClass;
  return ::RegisterClassW(&pageClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

bool CMainFrame::RegisterWindowClass() {
  WNDCLASSW windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = ClassWindowProc();
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  if (::RegisterClassW(&windowClass) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
  ShowUserMessage(L"Program requires Windows!", kWindowClass, MB_OK | MB_ICONERROR);
  return false;
}

bool CMainFrame::Create(const std::wstring& title) {
  // The object rides along as the creation parameter; the class procedure
  // binds it to the window from WM_NCCREATE on.
  HWND window = ::CreateWindowExW(0, kWindowClass, title.c_str(),
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                  CW_USEDEFAULT, kCreateWidth, kCreateHeight, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), this);
  if (!window) {
    const DWORD error = ::GetLastError();
    ShowUserMessage(L"m_pMainWnd->Create Fail", nullptr, MB_OK | MB_ICONINFORMATION);
    LogErrorA("m_pMainWnd->Create GetLastError %d", static_cast<int>(error));
    return false;
  }
  const RECT outer = GetWindowRect();
  const SIZE size = OuterSizeForClient();
  ::SetWindowPos(m_hWnd, nullptr, outer.left, outer.top, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool CMainFrame::CreateAndShow(const std::wstring& title, int showCommand) {
  if (!Create(title)) return false;
  ShowWindow(showCommand);
  UpdateWindow();
  return true;
}

SIZE CMainFrame::OuterSizeForClient() const {
  SIZE size = {0, 0};
  const RECT outer = GetWindowRect();
  const RECT client = GetClientRect();
  const int clientWidth = client.right - client.left;
  if (clientWidth == 0) return size;
  size.cx = (outer.right - outer.left) - clientWidth + kClientWidth;
  size.cy = (outer.bottom - outer.top) - (client.bottom - client.top) + kClientHeight;
  return size;
}

int CMainFrame::OnCreate(CREATESTRUCTW* cs) {
  HINSTANCE instance = cs->hInstance;
  HANDLE big = ::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                            ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0);
  HANDLE small = ::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                              ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0);
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));

  if (!RegisterPageClass(instance)) return -1;
  auto* home = new CHomePage(this);
  home->SetPageOwner(this);
  const RECT client = GetClientRect();
  if (!::CreateWindowExW(0, kPageClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                         client.right, client.bottom, m_hWnd, nullptr, instance, home)) {
    delete home;
    return -1;
  }
  PushPage(home);
  LogInfoA("Main window created, process %lu.", ::GetCurrentProcessId());
  return 0;
}

void CMainFrame::OnSize(UINT, int cx, int cy) {
  if (CBasePage* top = m_pages.Top()) top->MoveWindow(0, 0, cx, cy);
}

void CMainFrame::PushPage(CBasePage* page) {
  if (CBasePage* top = m_pages.Top()) top->ShowWindow(SW_HIDE);
  page->SetPageOwner(this);
  const RECT client = GetClientRect();
  page->MoveWindow(0, 0, client.right, client.bottom, true);
  m_pages.Push(page);
}

void CMainFrame::ShowPageAgain(CBasePage* page) {
  const RECT client = GetClientRect();
  page->MoveWindow(0, 0, client.right, client.bottom);
  page->OnPageShownAgain();
  page->ShowWindow(SW_SHOW);
  page->UpdateWindow();
}

void CMainFrame::ReturnToRoot() {
  CBasePage* home = m_pages.Bottom();
  if (!home) return;
  ShowPageAgain(home);
  WaitCursor wait;
  m_pages.DestroyDownTo(1);
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  // Remembered so that the focus can go back there when the window is
  // activated again.
  if (msg->message == WM_SETFOCUS) m_lastFocus = msg->hwnd;
  return FALSE;
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETMINMAXINFO: {
      const SIZE size = OuterSizeForClient();
      if (size.cx > 0) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lp);
        limits->ptMinTrackSize.x = size.cx;
        limits->ptMinTrackSize.y = size.cy;
      }
      return 0;
    }
    case WM_ACTIVATE: {
      const LRESULT result = Default();
      if (LOWORD(wp) != WA_INACTIVE && m_lastFocus && ::IsWindow(m_lastFocus))
        ::SetFocus(m_lastFocus);
      return result;
    }
    case WM_CLOSE: {
      CBasePage* top = m_pages.Top();
      if (top && !top->CanClose()) return 0;
      return Default();
    }
    case WM_DESTROY:
      LogInfoA("Main window closed, process %lu.", ::GetCurrentProcessId());
      if (m_endsMessageLoop) ::PostQuitMessage(0);
      return Default();
    default:
      return CWnd::WindowProc(msg, wp, lp);
  }
}
