/*
 * Paints the face from back to front: gradient, then a frame when hot or pressed, then the caption
 * or picture, which CThemedButton draws.
 */
#include "ui/controls/VQFlatButton.h"

#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"
#include "ui/controls/window/Gradient.h"

void CVQFlatButton::DrawItem(DRAWITEMSTRUCT* item) {
  CBufferDC buffer(item->hDC);
  HDC dc = buffer.Dc();
  const RECT& rc = item->rcItem;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  FillVerticalGradient(dc, rc, m_faceTop, m_faceBottom);
  // Flat until the pointer is over it: then a thin frame shows the button.
  if (IsHot() || pressed) {
    GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, pressed ? RGB(120, 130, 145) : RGB(160, 170, 185)));
    SelectGuard usePen(dc, pen);
    // RoundRect also fills its inside with the current brush, so without the null brush it would
    // cover the gradient.
    SelectGuard noFill(dc, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, 4, 4);
  }
  ::SetBkMode(dc, TRANSPARENT);
  DrawContent(dc, rc, pressed);
}
