/*
 * Tests points against the control's rectangle, right and bottom edges excluded, and supplies
 * empty mouse and drawing handlers.
 */
#include "ui/controls/Ctrl.h"

bool CCtrl::HitTest(POINT pt) { return ::PtInRect(&m_rect, pt) != FALSE; }
void CCtrl::OnMouseMove(UINT, int, int) {}
void CCtrl::Draw(Gdiplus::Graphics&) {}
void CCtrl::DrawDC(HDC) {}
void CCtrl::OnMouseEnter(int) {}
void CCtrl::OnMouseLeave() {}
void CCtrl::OnLButton(int, int, bool) {}
void CCtrl::OnClick() {}
