/*
 * Builds the list as an outer window with the header and body as children, passes keyboard focus
 * to the body, and on resizing splits the height between the two.
 */
#include "ui/controls/FSListCtrl.h"

CFSListCtrl::~CFSListCtrl() { DestroyWindow(); }

bool CFSListCtrl::Create(CWnd* parent, const RECT& rect, IListModel* model) {
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect,
                parent ? parent->m_hWnd : nullptr, 0))
    return false;
  return m_body.Create(this, model);
}

void CFSListCtrl::OnSize(UINT, int cx, int cy) {
  CColumnHeadCtrl& header = m_body.Header();
  const UINT keepPlace = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (header.m_hWnd) {
    // The header's current height is kept: with a 20-pixel header and cy 300, the body gets 280.
    const RECT band = header.GetClientRect();
    ::SetWindowPos(header.m_hWnd, nullptr, 0, 0, cx, band.bottom, keepPlace);
    if (m_body.m_hWnd)
      ::SetWindowPos(m_body.m_hWnd, nullptr, 0, 0, cx, cy - band.bottom, keepPlace);
  }
}

void CFSListCtrl::OnSetFocus(HWND) {
  if (m_body.m_hWnd) ::SetFocus(m_body.m_hWnd);
}
