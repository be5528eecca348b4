/*
 * Binds CWnd objects to windows through a window property and turns window messages into virtual
 * calls. A message enters WndProcThunk, which finds the object and calls WindowProc; that picks a
 * handler, and an unhandled message goes through Default() to DefWindowProc. Default() takes its
 * arguments from a per-thread record that WndProcThunk sets around the call. Binding starts at
 * WM_NCCREATE or in Subclass, and ends after WM_NCDESTROY has been handled.
 */
#include "ui/controls/window/Wnd.h"

#include <windowsx.h>

namespace {

const wchar_t kBindingProperty[] = L"VzWndObject";
const wchar_t kDefaultClass[] = L"VzWnd";

// The message being handled on this thread, for Default(). It lives outside
// the objects: a handler may delete its own object (a page going back).
struct CurrentMessage {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
// Points at a local of the innermost WndProcThunk call on this thread; null when no bound window
// is handling a message.
thread_local CurrentMessage* g_current = nullptr;

POINT PointFrom(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

}  // namespace

// Messages sent by this DestroyWindow reach only CWnd's own handlers, since the derived part is
// already destroyed. A class that relies on its OnDestroy or PostNcDestroy must have its window
// destroyed earlier.
CWnd::~CWnd() {
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  return hwnd ? static_cast<CWnd*>(::GetPropW(hwnd, kBindingProperty)) : nullptr;
}

// Windows without an object are skipped but the walk goes on to their parents. A thread message
// has a null hwnd, so nobody is offered it.
bool CWnd::WalkPreTranslateTree(MSG* msg) {
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd && wnd->PreTranslateMessage(msg)) return true;
  }
  return false;
}

bool CWnd::RunMessageLoop(int* quitCode) {
  MSG msg;
  for (;;) {
    const BOOL result = ::GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW has three outcomes despite its BOOL type: -1 is an error, and a plain nonzero
    // test would dispatch a message that was never filled in.
    if (result == -1) return false;
    if (result == 0) break;
    if (WalkPreTranslateTree(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (quitCode) *quitCode = static_cast<int>(msg.wParam);
  return true;
}

const wchar_t* CWnd::DefaultClassName() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProcThunk;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kDefaultClass;
    // A class that already exists counts as registered. After another failure the flag stays
    // false, so the next call tries again.
    registered = ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }
  return kDefaultClass;
}

bool CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                    const RECT& rect, HWND parent, UINT id) {
  const bool ownClass = className == nullptr;
  if (ownClass) className = DefaultClassName();
  HWND hwnd = ::CreateWindowExW(exStyle, className, text, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), ownClass ? this : nullptr);
  if (!hwnd) return false;
  // A window of our own class was bound during CreateWindowExW, so its OnCreate has already run. A
  // standard control is bound only now, and its object sees no WM_CREATE.
  if (!ownClass) return Subclass(hwnd);
  return true;
}

bool CWnd::Subclass(HWND hwnd) {
  // An object holds one window at a time; a second is refused until the first is detached.
  if (!hwnd || m_hWnd) return false;
  // The property has to be set before the procedure is swapped, because WndProcThunk finds the
  // object through it.
  Attach(hwnd);
  m_superProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WndProcThunk)));
  return true;
}

bool CWnd::DestroyWindow() { return m_hWnd && ::DestroyWindow(m_hWnd); }

void CWnd::Attach(HWND hwnd) {
  m_hWnd = hwnd;
  ::SetPropW(hwnd, kBindingProperty, this);
}

void CWnd::Detach() {
  ::RemovePropW(m_hWnd, kBindingProperty);
  // m_superProc is set only for subclassed windows, so a window of our own class keeps its
  // procedure.
  if (m_superProc) {
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
    m_superProc = nullptr;
  }
  m_hWnd = nullptr;
}

RECT CWnd::GetClientRect() const {
  RECT rc = {};
  ::GetClientRect(m_hWnd, &rc);
  return rc;
}

RECT CWnd::GetWindowRect() const {
  RECT rc = {};
  ::GetWindowRect(m_hWnd, &rc);
  return rc;
}

// The RECT is mapped as two points from screen coordinates; with no parent it stays in screen
// coordinates.
RECT CWnd::GetRectInParent() const {
  RECT rc = GetWindowRect();
  ::MapWindowPoints(nullptr, GetParent(), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, bool repaint) {
  ::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
}

void CWnd::SetFont(HFONT font, bool redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CALLBACK CWnd::WndProcThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CWnd* wnd = FromHandlePermanent(hwnd);
  // WM_NCCREATE carries the pointer CreateEx passed as creation parameter. Messages that arrive
  // before it, such as WM_GETMINMAXINFO, find no object and get the system's default.
  if (!wnd && msg == WM_NCCREATE) {
    wnd = static_cast<CWnd*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    if (wnd) wnd->Attach(hwnd);
  }
  if (!wnd) return ::DefWindowProcW(hwnd, msg, wp, lp);

  // Handlers can send further messages, so these records nest. Restoring the outer one lets a
  // handler call Default() after a nested send and still pass on its own message.
  CurrentMessage current = {msg, wp, lp};
  CurrentMessage* outer = g_current;
  g_current = &current;
  LRESULT result;
  if (msg == WM_NCDESTROY) {
    result = wnd->WindowProc(msg, wp, lp);
    // Detaching waits until WindowProc returns, because Default() needs m_hWnd and m_superProc for
    // this last message. PostNcDestroy comes after it, and the object is not used again, so an
    // override can delete it.
    wnd->Detach();
    wnd->PostNcDestroy();
  } else {
    // The object may be gone when this returns; nothing touches it after.
    result = wnd->WindowProc(msg, wp, lp);
  }
  g_current = outer;
  return result;
}

// Passes on the message as it arrived: changes a handler makes to its own arguments are not seen.
// Outside message handling it returns 0.
LRESULT CWnd::Default() {
  return g_current ? DefWindowProc(g_current->msg, g_current->wp, g_current->lp) : 0;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (m_superProc) return ::CallWindowProcW(m_superProc, m_hWnd, msg, wp, lp);
  return ::DefWindowProcW(m_hWnd, msg, wp, lp);
}

void CWnd::DrawItem(DRAWITEMSTRUCT*) {}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      // A result of -1 from OnCreate makes the window's creation fail.
      return OnCreate(reinterpret_cast<CREATESTRUCTW*>(lp));
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return OnEraseBkgnd(reinterpret_cast<HDC>(wp));
    case WM_SIZE:
      OnSize(static_cast<UINT>(wp), GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_COMMAND:
      return OnCommand(wp, lp) ? 0 : Default();
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      // For a menu, hwndItem holds a menu handle rather than a window, so it must not be looked
      // up.
      CWnd* control = item->CtlType == ODT_MENU ? nullptr : FromHandlePermanent(item->hwndItem);
      if (!control) return Default();
      control->DrawItem(item);
      return TRUE;
    }
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wp), PointFrom(lp));
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wp), PointFrom(lp));
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(static_cast<UINT>(wp), PointFrom(lp));
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(static_cast<UINT>(wp), PointFrom(lp));
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(reinterpret_cast<HWND>(lp));
      return 0;
    case WM_RBUTTONDOWN:
      OnRButtonDown(static_cast<UINT>(wp), PointFrom(lp));
      return 0;
    case WM_RBUTTONUP:
      OnRButtonUp(static_cast<UINT>(wp), PointFrom(lp));
      return 0;
    case WM_SETCURSOR:
      return OnSetCursor(reinterpret_cast<HWND>(wp), LOWORD(lp), HIWORD(lp));
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp));
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel message gives the point in screen coordinates, unlike the button and move
      // messages, which use client coordinates.
      return OnMouseWheel(GET_KEYSTATE_WPARAM(wp), GET_WHEEL_DELTA_WPARAM(wp), PointFrom(lp));
    case WM_VSCROLL:
      OnVScroll(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_HSCROLL:
      OnHScroll(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_SETFOCUS:
      OnSetFocus(reinterpret_cast<HWND>(wp));
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus(reinterpret_cast<HWND>(wp));
      return 0;
    case WM_SHOWWINDOW:
      OnShowWindow(static_cast<BOOL>(wp), static_cast<UINT>(lp));
      return 0;
    default:
      return Default();
  }
}

int CWnd::OnCreate(CREATESTRUCTW*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(HDC) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
// FALSE makes WindowProc call Default(); calling it here as well would pass the command on twice.
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnCaptureChanged(HWND) { Default(); }
void CWnd::OnRButtonDown(UINT, POINT) { Default(); }
void CWnd::OnRButtonUp(UINT, POINT) { Default(); }
BOOL CWnd::OnSetCursor(HWND, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, POINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnVScroll(UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT) { Default(); }
void CWnd::OnSetFocus(HWND) { Default(); }
void CWnd::OnKillFocus(HWND) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
