/*
 * Routes a window's mouse input and painting to the windowless controls it owns. A press captures
 * the mouse and picks the control that receives the moves and the release until the button comes
 * up, while m_state.hot tracks the pointer for enter and leave calls. m_state refers to m_controls
 * and holds no copy. Derived classes may convert points before calling the Route methods.
 */
#include "ui/controls/CtrlContainer.h"

#include "ui/controls/window/GdiObject.h"

CCtrlContainer::CCtrlContainer() : m_state{nullptr, nullptr, m_controls} {}

CCtrlContainer::~CCtrlContainer() {
  // The window goes first, so messages sent during its destruction still find live controls.
  DestroyWindow();
  for (CCtrl* control : m_controls) delete control;
}

void CCtrlContainer::AddControl(CCtrl* control) {
  control->m_container = this;
  m_controls.push_back(control);
}

CCtrl* CCtrlContainer::ControlAt(POINT pt) const {
  for (CCtrl* control : m_controls)
    if (control->m_visible && control->HitTest(pt)) return control;
  return nullptr;
}

void CCtrlContainer::DrawControls(Gdiplus::Graphics& graphics, const RECT& rect) {
  for (CCtrl* control : m_controls) {
    RECT overlap;
    // IntersectRect fails for empty rectangles, so a control of zero width or height is not drawn.
    if (control->m_visible && ::IntersectRect(&overlap, &control->m_rect, &rect)) control->Draw(graphics);
  }
}

void CCtrlContainer::PaintControls(HDC dc) {
  RECT clip = {};
  if (::GetClipBox(dc, &clip) == NULLREGION || ::IsRectEmpty(&clip)) return;
  const RECT area = MapPaintRect(clip);
  for (CCtrl* control : m_controls) {
    RECT overlap;
    if (control->m_visible && ::IntersectRect(&overlap, &control->m_rect, &area)) control->DrawDC(dc);
  }
}

RECT CCtrlContainer::MapClientRect(const RECT& rect) { return rect; }
RECT CCtrlContainer::MapPaintRect(const RECT& rect) { return rect; }

void CCtrlContainer::RouteMouseMove(UINT flags, POINT pt) {
  CCtrl* hotAtStart = m_state.hot;
  if (m_state.hot && !m_state.hot->HitTest(pt)) {
    // While a control is pressed, only that one gets enter and leave calls: dragging from A over B
    // leaves A but doesn't enter B, and returning enters A again.
    if (!m_state.captured || m_state.captured == m_state.hot) {
      m_state.hot->OnMouseLeave();
      m_state.hot = nullptr;
    }
  }
  if (CCtrl* under = ControlAt(pt)) {
    if (!m_state.captured) under->OnMouseMove(flags, pt.x, pt.y);
    if (under != hotAtStart && (!m_state.captured || under == m_state.captured)) {
      under->OnMouseEnter(0);
      m_state.hot = under;
    }
  }
  // The pressed control gets its moves here even when the pointer is outside it; the call above is
  // skipped then, so it sees each move once.
  if (m_state.captured) m_state.captured->OnMouseMove(flags, pt.x, pt.y);
  // Windows drops a leave request once it has fired, so RouteMouseLeave clears the flag and the
  // next move asks again.
  if (!m_captured && !m_trackingLeave) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
    m_trackingLeave = ::TrackMouseEvent(&track) != FALSE;
  }
}

void CCtrlContainer::RouteLButtonDown(POINT pt) {
  ::SetCapture(m_hWnd);
  m_captured = true;
  // Null when the press hits no control; m_captured is still set, as the window holds the capture
  // either way.
  m_state.captured = ControlAt(pt);
  if (m_trackingLeave) {
    TRACKMOUSEEVENT cancel = {sizeof(cancel), TME_LEAVE | TME_CANCEL, m_hWnd, 0};
    ::TrackMouseEvent(&cancel);
    m_trackingLeave = false;
  }
  RouteButtonEvent(true, pt);
}

void CCtrlContainer::RouteButtonEvent(bool down, POINT pt) {
  if (m_state.captured) {
    m_state.captured->OnLButton(pt.x, pt.y, down);
  } else if (CCtrl* under = ControlAt(pt)) {
    under->OnLButton(pt.x, pt.y, down);
  }
  // Tested after OnLButton, which may have moved the control or ended the capture. Releasing away
  // from the control gives no click.
  if (!down && m_state.captured && m_state.captured->HitTest(pt)) m_state.captured->OnClick();
}

void CCtrlContainer::RouteLButtonUp(POINT pt) {
  RouteButtonEvent(false, pt);
  // State is cleared before the capture is released, so the resulting OnCaptureChanged returns
  // early and doesn't send a second button-up.
  m_captured = false;
  m_state.captured = nullptr;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CCtrlContainer::RouteMouseLeave() {
  m_trackingLeave = false;
  if (m_state.hot && (!m_state.captured || m_state.captured == m_state.hot)) {
    m_state.hot->OnMouseLeave();
    m_state.hot = nullptr;
  }
}

void CCtrlContainer::OnMouseMove(UINT flags, POINT pt) { RouteMouseMove(flags, pt); }
void CCtrlContainer::OnLButtonDown(UINT, POINT pt) { RouteLButtonDown(pt); }
void CCtrlContainer::OnLButtonUp(UINT, POINT pt) { RouteLButtonUp(pt); }
void CCtrlContainer::OnMouseLeave() { RouteMouseLeave(); }

// Another window took the capture (a menu, a message box, a task switch)
// while a control was pressed: its button comes up over its own centre, the
// way a press released in place without a click does, so it neither clicks
// nor moves anything, and the container stops routing to it.
void CCtrlContainer::OnCaptureChanged(HWND newCapture) {
  if (newCapture == m_hWnd || !m_captured) return;
  CCtrl* pressed = m_state.captured;
  m_captured = false;
  m_state.captured = nullptr;
  if (pressed) {
    const RECT& rc = pressed->m_rect;
    pressed->OnLButton((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, false);
  }
}

void CCtrlContainer::OnPaint() {
  PaintDC dc(m_hWnd);
  PaintControls(dc);
}
