#include "ui/controls/HoverBtn.h"

void CHoverBtn::OnMouseMove(UINT flags, POINT pt) {
  RECT client = GetClientRect();
  if ((::PtInRect(&client, pt) != FALSE) != IsHot()) NotifyOwner(kNotifyMouseEnter);
  CThemedButton::OnMouseMove(flags, pt);
}

void CHoverBtn::OnMouseLeave() {
  NotifyOwner(kNotifyMouseLeave);
  CThemedButton::OnMouseLeave();
}

void CHoverBtn::NotifyOwner(UINT code) {
  NMHDR header = {};
  header.hwndFrom = m_hWnd;
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  header.code = code;
  // The owner is on this thread, so the record is read before this returns.
  ::SendNotifyMessageW(GetOwner(), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}
