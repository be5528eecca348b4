/*
 * Paints one list cell: the row's picture, if it has one, and then the column's text in the width
 * that is left. The cell keeps no drawing resources of its own; model, picture strip, font and
 * scroll offsets come from the list body. Once a picture is drawn the owner is told at once,
 * before the text is painted.
 */
#include "ui/controls/DiskListCell.h"

#include "ui/controls/DiskListCtrlInner.h"
#include "ui/controls/DiskListNotify.h"
#include "ui/controls/ListColumn.h"
#include "ui/controls/ListModel.h"

namespace {
const int kTextIndent = 6;

// The model keeps red in the low byte, as a COLORREF does, so 0x0000FF becomes opaque red.
Gdiplus::Color OpaqueFromRgb(IListModel::Colour rgb) {
  return Gdiplus::Color(255, static_cast<BYTE>(rgb & 0xFF), static_cast<BYTE>((rgb >> 8) & 0xFF),
                        static_cast<BYTE>((rgb >> 16) & 0xFF));
}
}  // namespace

void CDiskListCell::Draw(Gdiplus::Graphics& graphics) {
  IListModel* model = m_body->Model();
  int textLeft = m_rect.left + kTextIndent;
  Gdiplus::Bitmap* strip = m_body->ImageStrip();
  if (m_imageIndex != -1 && strip) {
    const int side = static_cast<int>(strip->GetHeight());
    // Frames in the strip are square and lie side by side: with a strip 16 pixels high, index 2 is
    // cut from x 32 to 48.
    graphics.DrawImage(strip, Gdiplus::Rect(textLeft, m_rect.top, side, side), m_imageIndex * side, 0, side,
                       side, Gdiplus::UnitPixel);
    DiskListImageNotify notice = {};
    notice.header.hwndFrom = m_body->OuterWindow();
    notice.header.idFrom = static_cast<UINT_PTR>(m_body->ControlId());
    notice.header.code = DLN_IMAGEDRAWN;
    notice.row = m_row;
    // The scroll offset turns content into client coordinates: content y 400 with the body
    // scrolled by 300 is reported as 100.
    notice.imageRect = RECT{textLeft - m_body->ScrollX(), m_rect.top - m_body->ScrollY(),
                            textLeft + side - m_body->ScrollX(), m_rect.top + side - m_body->ScrollY()};
    notice.controlId = m_body->ControlId();
    textLeft += side;
    m_body->NotifyOwner(WM_NOTIFY, notice.header.idFrom, reinterpret_cast<LPARAM>(&notice));
  }
  if (textLeft >= m_rect.right) return;

  const std::wstring text = ColumnCellText(*model, *m_column, m_row);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  // Without a line limit the text stays on one line and ends in an ellipsis when too long.
  if (!m_column->lineLimit) format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  Gdiplus::SolidBrush ink(OpaqueFromRgb(model->GetTextColor(m_row, m_column->id)));
  const Gdiplus::RectF area(static_cast<float>(textLeft), static_cast<float>(m_rect.top),
                            static_cast<float>(m_rect.right - textLeft),
                            static_cast<float>(m_rect.bottom - m_rect.top));
  graphics.DrawString(text.c_str(), static_cast<int>(text.size()), m_body->RegularFont(), area, &format, &ink);
}

bool CDiskListCell::OnMouseMove(POINT) { return false; }
bool CDiskListCell::OnLButtonUp(POINT) { return false; }
bool CDiskListCell::OnLButtonDown(POINT) { return false; }
bool CDiskListCell::OnRButtonDown(POINT) { return false; }
int CDiskListCell::HotRectAt(POINT) { return -1; }
