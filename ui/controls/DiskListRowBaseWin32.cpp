/*
 * Gives a list row its default mouse behaviour and selection band. A message's point is moved from
 * client to content coordinates and passed to the matching handler, whose result tells the body
 * whether the message is used up. Presses and double clicks act through the body, which holds the
 * selection and reaches the owner.
 */
#include "ui/controls/DiskListRowBase.h"

#include <windowsx.h>

#include "ui/controls/DiskListCtrlInner.h"
#include "ui/controls/DiskListNotify.h"

bool CDiskListRowBase::HandleMouseMessage(UINT msg, WPARAM, LPARAM lp) {
  POINT content = {GET_X_LPARAM(lp) + m_body->ScrollX(), GET_Y_LPARAM(lp) + m_body->ScrollY()};
  switch (msg) {
    case WM_MOUSEMOVE: return OnMouseMove(content);
    case WM_LBUTTONUP: return OnLButtonUp(content);
    case WM_LBUTTONDOWN: return OnLButtonDown(content);
    case WM_RBUTTONDOWN: return OnRButtonDown(content);
    case WM_SETCURSOR: return OnSetCursor(content);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(content);
    default: return false;
  }
}

bool CDiskListRowBase::OnMouseMove(POINT) { return false; }
bool CDiskListRowBase::OnLButtonUp(POINT) { return false; }
bool CDiskListRowBase::OnSetCursor(POINT) { return false; }

bool CDiskListRowBase::OnLButtonDown(POINT) {
  m_body->SelectRow(m_row);
  return true;
}

bool CDiskListRowBase::OnRButtonDown(POINT) {
  // Marked before the notice, so the owner already finds this row selected.
  m_body->MarkSelected(m_row);
  m_body->NotifyOwner(WM_DISKLIST_RCLICK, static_cast<WPARAM>(m_body->ControlId()), m_row);
  return true;
}

bool CDiskListRowBase::OnLButtonDblClk(POINT) {
  // Control id 5 gives 0x00050001.
  const WPARAM wp = (static_cast<WPARAM>(m_body->ControlId() & 0xFFFF) << 16) | 1;
  m_body->NotifyOwner(WM_DISKLIST_DBLCLK, wp, m_row);
  return true;
}

void CDiskListRowBase::Draw(Gdiplus::Graphics& graphics, const RECT&) {
  if (m_row != m_body->GetSelectedRow()) return;
  const RECT client = m_body->GetClientRect();
  // Starting at the scroll offset keeps the band across the client width. The outline includes its
  // far edges, hence the -1: a 20-pixel row at 40 is framed at 40 and 59.
  const Gdiplus::Rect band(m_body->ScrollX(), m_top, client.right - 1, m_height - 1);
  Gdiplus::SolidBrush grey(Gdiplus::Color(0xFFDDDDDD));
  graphics.FillRectangle(&grey, band);
  if (m_body->HasFocus()) {
    Gdiplus::Pen dotted(Gdiplus::Color(0xFF222222), 1.0f);
    dotted.SetDashStyle(Gdiplus::DashStyleDot);
    graphics.DrawRectangle(&dotted, band);
  }
}
