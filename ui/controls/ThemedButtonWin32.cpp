/*
 * Wraps the system button control and adds hover tracking, a tooltip window and a drawing routine
 * for owner-drawn faces. Mouse messages keep the hot flag, which derived classes read through
 * IsHot when they notify or paint. DrawItem fills the background and calls DrawContent, which a
 * derived DrawItem can also use over its own background.
 */
#include "ui/controls/ThemedButton.h"

#include <commctrl.h>

#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"
#include "ui/controls/window/Gradient.h"

CThemedButton::~CThemedButton() {
  // OnDestroy clears the handle when it runs first, so the tooltip is not destroyed twice.
  if (m_tooltip) ::DestroyWindow(m_tooltip);
}

bool CThemedButton::Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent,
                           UINT id) {
  // The virtual call gives the derived answer because Create runs after construction; in the
  // constructor it would give this class's own.
  if (PaintsOwnFace()) style |= BS_OWNERDRAW;
  return CreateEx(0, L"BUTTON", caption, style, rect, parent ? parent->m_hWnd : nullptr, id);
}

void CThemedButton::SetTooltipText(const wchar_t* text) {
  m_tooltipText = text ? text : L"";
  // Before Create the text is only stored and no tooltip is made, so this has to be called once
  // the window exists for a tip to appear.
  if (!m_hWnd) return;
  if (!m_tooltip) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    m_tooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    if (!m_tooltip) return;
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip watch that
    // window's mouse messages itself, so nothing has to be relayed.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent();
    tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    tool.lpszText = const_cast<wchar_t*>(m_tooltipText.c_str());
    ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return;
  }
  TOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  // The tooltip finds a tool by hwnd and uId together, so both must match the values given when it
  // was added.
  tool.hwnd = GetParent();
  tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  tool.lpszText = const_cast<wchar_t*>(m_tooltipText.c_str());
  ::SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CThemedButton::OnMouseMove(UINT flags, POINT pt) {
  // CHoverBtn compares this flag with the pointer position before it calls here; setting the flag
  // earlier would lose its enter notification.
  if (!m_hot) {
    m_hot = true;
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
    if (PaintsOwnFace()) Invalidate();
  }
  CWnd::OnMouseMove(flags, pt);
}

void CThemedButton::OnMouseLeave() {
  if (m_hot) {
    m_hot = false;
    if (PaintsOwnFace()) Invalidate();
  }
  CWnd::OnMouseLeave();
}

void CThemedButton::OnDestroy() {
  // A popup created with a child window as owner belongs to the top-level window above it, so the
  // tooltip would outlive a button destroyed on its own.
  if (m_tooltip) {
    ::DestroyWindow(m_tooltip);
    m_tooltip = nullptr;
  }
  CWnd::OnDestroy();
}

void CThemedButton::DrawItem(DRAWITEMSTRUCT* item) {
  CBufferDC buffer(item->hDC);
  HDC dc = buffer.Dc();
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  FillSolid(dc, item->rcItem, GetButtonBackColor());
  DrawContent(dc, item->rcItem, pressed);
}

void CThemedButton::DrawContent(HDC dc, const RECT& rect, bool pressed) const {
  // A pressed button moves its content one pixel right and down. A 32-pixel-wide picture in a
  // rectangle from 0 to 100 starts at (100 - 32) / 2 = 34, or at 35 when pressed.
  const int shift = pressed ? 1 : 0;
  if (m_bitmap) {
    BITMAP info = {};
    ::GetObjectW(m_bitmap, sizeof(info), &info);
    HDC source = ::CreateCompatibleDC(dc);
    // The previous bitmap is put back before the DC is deleted, because a bitmap can be selected
    // into only one DC at a time and this one belongs to the caller.
    HGDIOBJ old = ::SelectObject(source, m_bitmap);
    ::BitBlt(dc, (rect.left + rect.right - info.bmWidth) / 2 + shift,
             (rect.top + rect.bottom - info.bmHeight) / 2 + shift, info.bmWidth, info.bmHeight, source,
             0, 0, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
    return;
  }
  // A caption beyond 255 characters is cut to fit the buffer.
  wchar_t caption[256] = {};
  ::GetWindowTextW(m_hWnd, caption, 256);
  // WM_GETFONT returns null while no font has been set; the stock GUI font then stands in.
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
  SelectGuard useFont(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::IsWindowEnabled(m_hWnd) ? RGB(0, 0, 0) : ::GetSysColor(COLOR_GRAYTEXT));
  RECT text = rect;
  ::OffsetRect(&text, shift, shift);
  ::DrawTextW(dc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
