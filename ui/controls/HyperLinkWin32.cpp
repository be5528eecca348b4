/*
 * Draws the link text in a state-dependent colour and turns mouse messages into a click. Moving in
 * sets the hot flag and leaving clears it, each with a repaint. A press takes the mouse capture,
 * and a release inside the client area calls Follow, which either opens the address or notifies
 * the parent.
 */
#include "ui/controls/HyperLink.h"

#include "ui/controls/WebAddress.h"
#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"
#include "ui/controls/window/Gradient.h"

bool CHyperLink::Create(const wchar_t* text, CWnd* parent, UINT commandId) {
  m_text = text ? text : L"";
  // Only a placeholder size: SizeToContent sets the real one, and needs the text, the font and the
  // window in place first.
  const RECT initial = {0, 0, 10, 10};
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, initial, parent->m_hWnd, commandId);
}

void CHyperLink::SetColours(COLORREF link, COLORREF visited, COLORREF hover, COLORREF background) {
  m_linkColour = link;
  m_visitedColour = visited;
  m_hoverColour = hover;
  m_background = background;
}

SIZE CHyperLink::TextSize() const {
  SIZE size = {0, 0};
  WindowDC dc(m_hWnd);
  SelectGuard font(dc, m_font ? static_cast<HGDIOBJ>(m_font) : ::GetStockObject(DEFAULT_GUI_FONT));
  ::GetTextExtentPoint32W(dc, m_text.c_str(), static_cast<int>(m_text.size()), &size);
  return size;
}

void CHyperLink::SizeToContent() {
  const SIZE size = TextSize();
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHyperLink::Follow() {
  // Marked before the address is tried, so the link changes colour whichever way the click is
  // handled.
  m_visited = true;
  Invalidate();
  if (!m_address.empty()) {
    OpenWebAddress(m_address);
    return;
  }
  ::SendMessageW(GetParent(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

void CHyperLink::OnPaint() {
  PaintDC paint(m_hWnd);
  CBufferDC buffer(paint);
  HDC dc = buffer.Dc();
  RECT client = GetClientRect();
  FillSolid(dc, client, m_background);
  // Hover wins over visited, so a followed link still reacts to the pointer.
  const COLORREF colour = m_hot ? m_hoverColour : (m_visited ? m_visitedColour : m_linkColour);
  ::SetTextColor(dc, colour);
  ::SetBkMode(dc, TRANSPARENT);
  // The underline comes from the font, so it follows the text's own metrics.
  LOGFONTW info = {};
  HFONT base = m_font ? m_font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  ::GetObjectW(base, sizeof(info), &info);
  // Only the local description is changed; the caller's font stays as it was.
  info.lfUnderline = TRUE;
  GdiObject<HFONT> underlined(::CreateFontIndirectW(&info));
  SelectGuard font(dc, underlined.Get());
  ::DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &client,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

void CHyperLink::OnMouseMove(UINT, POINT) {
  // TME_LEAVE tracking ends once WM_MOUSELEAVE is sent, so it is requested once per visit;
  // OnMouseLeave clears the flag and so allows the next request.
  if (m_hot) return;
  m_hot = true;
  TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
  ::TrackMouseEvent(&track);
  Invalidate();
}

void CHyperLink::OnMouseLeave() {
  m_hot = false;
  Invalidate();
}

// A click is a press and a release on the link: a press elsewhere that is
// released over the link follows nothing.
void CHyperLink::OnLButtonDown(UINT, POINT) {
  m_pressed = true;
  ::SetCapture(m_hWnd);
}

void CHyperLink::OnLButtonUp(UINT, POINT pt) {
  if (!m_pressed) return;
  m_pressed = false;
  // ReleaseCapture sends WM_CAPTURECHANGED, which reaches OnCaptureChanged before the call
  // returns; the press has already been tested, so clearing it again there does no harm.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  const RECT client = GetClientRect();
  // With the capture held, the release arrives here even when the pointer is outside, so its
  // position decides whether this was a click.
  if (::PtInRect(&client, pt)) Follow();
}

void CHyperLink::OnCaptureChanged(HWND newCapture) {
  // When another window takes the capture the release may not come here, so the press is dropped.
  if (newCapture != m_hWnd) m_pressed = false;
}

BOOL CHyperLink::OnSetCursor(HWND, UINT, UINT) {
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  // TRUE ends the handling of WM_SETCURSOR, so the hand is not replaced by a default cursor.
  return TRUE;
}
