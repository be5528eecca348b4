/*
 * Paints rectangles as opaque text backgrounds with no characters, so no brush is created; a
 * gradient is a stack of such one-pixel rows.
 */
#include "ui/controls/window/Gradient.h"

namespace {
// With steps = rows - 1 the last row gets exactly `to`; a single row has steps 0 and takes `from`.
int Blend(int from, int to, int step, int steps) {
  return steps <= 0 ? from : from + (to - from) * step / steps;
}
}  // namespace

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
  COLORREF old = ::SetBkColor(dc, colour);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

void FillVerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  const int rows = rect.bottom - rect.top;
  for (int row = 0; row < rows; ++row) {
    COLORREF colour = RGB(Blend(GetRValue(top), GetRValue(bottom), row, rows - 1),
                          Blend(GetGValue(top), GetGValue(bottom), row, rows - 1),
                          Blend(GetBValue(top), GetBValue(bottom), row, rows - 1));
    RECT line = {rect.left, rect.top + row, rect.right, rect.top + row + 1};
    FillSolid(dc, line, colour);
  }
}
