/*
 * Creates the Tahoma font and paints a window's soft shadow as nested one-pixel outlines.
 */
#include "ui/controls/ChromeDrawing.h"

#include "ui/controls/window/GdiObject.h"
#include "ui/controls/window/Wnd.h"

HFONT CreateTahomaFont(int height, int weight) {
  // A negative height asks for character height; a positive one would mean cell height.
  return ::CreateFontW(-height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
}

void DrawSoftFrame(const CWnd& wnd, HDC parentDc) {
  static const COLORREF kRings[] = {RGB(165, 172, 181), RGB(211, 215, 219), RGB(217, 220, 224),
                                    RGB(222, 226, 229), RGB(227, 231, 235)};
  const RECT rc = wnd.GetRectInParent();
  SelectGuard noFill(parentDc, ::GetStockObject(NULL_BRUSH));
  // For a window spanning x 10 to 110, the first ring passes 9 and 111 and so paints columns 9 and
  // 110.
  int distance = 1;
  for (COLORREF colour : kRings) {
    GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, colour));
    SelectGuard usePen(parentDc, pen);
    // Rectangle's outline covers right - 1 and bottom - 1.
    ::Rectangle(parentDc, rc.left - distance, rc.top - distance, rc.right + distance,
                rc.bottom + distance);
    ++distance;
  }
}
