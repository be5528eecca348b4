#pragma once
#include <windows.h>

#include "ui/controls/window/CmdTarget.h"

// A C++ object bound to one window: creation, dispatch of the messages to
// virtual handlers, and the handful of helpers the controls use. Windows of
// our own class are bound from WM_NCCREATE on; standard controls (buttons)
// are created and then subclassed. The binding ends at WM_NCDESTROY.
class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override;

  // The object bound to a window, or null.
  static CWnd* FromHandlePermanent(HWND hwnd);
  // Offers a message to PreTranslateMessage of the bound window it names and
  // then of each ancestor in turn; true when one of them took it.
  static bool WalkPreTranslateTree(MSG* msg);
  // The thread's message loop, each message offered to WalkPreTranslateTree
  // before it is dispatched, until WM_QUIT: true with its exit code in
  // *quitCode (may be null), false when GetMessage fails.
  static bool RunMessageLoop(int* quitCode);
  // The window class our own windows are created with (double clicks,
  // redraw on resize, arrow cursor, no background brush).
  static const wchar_t* DefaultClassName();
  // The window procedure of our own window classes: a class registered with
  // it binds windows created with their object as the creation parameter.
  static WNDPROC ClassWindowProc() { return WndProcThunk; }

  // className null means DefaultClassName(); standard classes are subclassed.
  bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                const RECT& rect, HWND parent, UINT id);
  bool Subclass(HWND hwnd);
  bool DestroyWindow();

  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  // The owner set with SetOwner, else the parent.
  HWND GetOwner() const { return m_hWndOwner ? m_hWndOwner : GetParent(); }
  void SetOwner(HWND owner) { m_hWndOwner = owner; }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  RECT GetClientRect() const;
  RECT GetWindowRect() const;
  // The window's rectangle in its parent's client coordinates.
  RECT GetRectInParent() const;
  void MoveWindow(int x, int y, int cx, int cy, bool repaint = true);
  void Invalidate() { ::InvalidateRect(m_hWnd, nullptr, FALSE); }
  void InvalidateRect(const RECT& rect) { ::InvalidateRect(m_hWnd, &rect, FALSE); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  void ShowWindow(int how) { ::ShowWindow(m_hWnd, how); }
  void SetFont(HFONT font, bool redraw = true);
  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(m_hWnd, msg, wp, lp); }

  virtual BOOL PreTranslateMessage(MSG* msg);

  HWND m_hWnd = nullptr;

 protected:
  // The message dispatch: calls the handlers below, which by default hand
  // the message on to Default().
  virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
  // What the window does with a message nobody handled: the subclassed
  // control's own procedure, or the system's default.
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);
  // Called after the window is gone (WM_NCDESTROY).
  virtual void PostNcDestroy() {}
  // Owner-drawn child controls get WM_DRAWITEM back from their parent.
  virtual void DrawItem(DRAWITEMSTRUCT* item);

  virtual int OnCreate(CREATESTRUCTW* cs);
  virtual void OnDestroy();
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(HDC dc);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual BOOL OnCommand(WPARAM wp, LPARAM lp);
  virtual void OnMouseMove(UINT flags, POINT pt);
  virtual void OnMouseLeave();
  virtual void OnLButtonDown(UINT flags, POINT pt);
  virtual void OnLButtonUp(UINT flags, POINT pt);
  virtual void OnLButtonDblClk(UINT flags, POINT pt);
  // The mouse capture went to newCapture (null when released).
  virtual void OnCaptureChanged(HWND newCapture);
  virtual void OnRButtonDown(UINT flags, POINT pt);
  virtual void OnRButtonUp(UINT flags, POINT pt);
  virtual BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message);
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual BOOL OnMouseWheel(UINT flags, short delta, POINT pt);
  virtual void OnVScroll(UINT code, UINT pos);
  virtual void OnHScroll(UINT code, UINT pos);
  virtual void OnSetFocus(HWND oldFocus);
  virtual void OnKillFocus(HWND newFocus);
  virtual void OnShowWindow(BOOL show, UINT status);

  // Hands the message being handled to DefWindowProc.
  LRESULT Default();

 private:
  static LRESULT CALLBACK WndProcThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void Attach(HWND hwnd);
  void Detach();

  HWND m_hWndOwner = nullptr;
  WNDPROC m_superProc = nullptr;
};
