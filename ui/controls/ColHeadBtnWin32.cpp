/*
 * Turns mouse input on one header button into either a sort or a column move, and paints the
 * button. A press records the grab point; enough sideways movement starts a drag, with a snapshot
 * of the button as drag image and a marker at the drop edge. The release ends the drag and has the
 * header move the button, or else leaves it to the following OnClick to sort. Rectangles and mouse
 * points are content coordinates, so the scroll offset is subtracted for screen work.
 */
#include "ui/controls/ColHeadBtn.h"

#include <cstdlib>

#include "ui/controls/ColumnHeadCtrl.h"
#include "ui/controls/DiskListCtrlInner.h"
#include "ui/controls/ListColumn.h"
#include "ui/controls/window/GdiObject.h"

namespace {
const int kDragThreshold = 3;
const int kTextIndent = 6;
const int kTextAfterArrow = 19;

void DrawSortArrow(Gdiplus::Graphics& graphics, int left, int top, bool ascending) {
  // A 10 x 6 outline triangle, pointing up for ascending.
  const int width = 10, height = 6;
  Gdiplus::Point corners[3];
  if (ascending) {
    corners[0] = Gdiplus::Point(left, top + height);
    corners[1] = Gdiplus::Point(left + width / 2, top);
    corners[2] = Gdiplus::Point(left + width, top + height);
  } else {
    corners[0] = Gdiplus::Point(left, top);
    corners[1] = Gdiplus::Point(left + width, top);
    corners[2] = Gdiplus::Point(left + width / 2, top + height);
  }
  Gdiplus::Pen pen(Gdiplus::Color(0xFF838383));
  graphics.DrawPolygon(&pen, corners, 3);
}
}  // namespace

CColHeadBtn::~CColHeadBtn() { EndDragImage(); }

CColumnHeadCtrl* CColHeadBtn::Header() const { return static_cast<CColumnHeadCtrl*>(m_container); }

void CColHeadBtn::Repaint() {
  CColumnHeadCtrl* header = Header();
  RECT onScreen = m_rect;
  ::OffsetRect(&onScreen, -header->ScrollX(), 0);
  header->InvalidateRect(onScreen);
}

void CColHeadBtn::OnLButton(int x, int y, bool down) {
  CColumnHeadCtrl* header = Header();
  if (down) {
    m_pressed = true;
    m_grab = POINT{x - m_rect.left, y - m_rect.top};
    m_suppressClick = false;
    Repaint();
    return;
  }
  if (m_dragging) {
    // The container calls OnClick straight after this release if the pointer is over the button,
    // which may be so once MoveButton has placed it there. The flag, cleared by the next press,
    // keeps a drop from also sorting.
    m_suppressClick = true;
    EndDragImage();
    m_dragging = false;
    header->EraseDropMarker();
    m_pressed = false;
    header->MoveButton(this, x);
    Repaint();
    return;
  }
  m_pressed = false;
  Repaint();
}

void CColHeadBtn::OnMouseMove(UINT, int x, int) {
  if (!m_pressed) return;
  CColumnHeadCtrl* header = Header();
  if (!m_dragging) {
    // Only sideways travel counts. With the left edge at 100 and a grab at 20, the press was at
    // 120: 122 is still a click, 123 starts the drag.
    if (std::abs(x - (m_rect.left + m_grab.x)) < kDragThreshold) return;
    m_dragging = true;
    BeginDragImage();
  }
  header->EraseDropMarker();
  const int clientX = x - header->ScrollX();
  // The fixed y keeps the image sliding along the header whatever the pointer does vertically.
  if (m_dragImages) ImageList_DragMove(clientX, m_grab.y);

  const CColumnHeadCtrl::DropPosition drop = header->DropPositionAt(x);
  if (!drop.target) return;
  const RECT& target = drop.target->m_rect;
  const int edge = drop.after ? target.right : target.left;
  header->ShowDropMarker(RECT{edge, target.top + 1, edge + 2, target.bottom - 3});
}

// When no image can be made the drag goes on without one: m_dragging is already set, and
// OnMouseMove checks m_dragImages.
void CColHeadBtn::BeginDragImage() {
  CColumnHeadCtrl* header = Header();
  const int width = Width(), height = m_rect.bottom - m_rect.top;
  if (width <= 0 || height <= 0) return;
  {
    // The button as it is on screen now.
    WindowDC screen(header->m_hWnd);
    m_snapshot = ::CreateCompatibleBitmap(screen, width, height);
    HDC copy = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(copy, m_snapshot);
    ::BitBlt(copy, 0, 0, width, height, screen, m_rect.left - header->ScrollX(), m_rect.top, SRCCOPY);
    ::SelectObject(copy, old);
    ::DeleteDC(copy);
  }
  m_dragImages = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 0);
  if (!m_dragImages) return;
  // Pixels of this system colour become transparent in the drag image.
  ImageList_AddMasked(m_dragImages, m_snapshot, ::GetSysColor(COLOR_3DLIGHT));
  // The grab point is the hot spot, so the image stays under the pointer where the button was
  // held.
  ImageList_BeginDrag(m_dragImages, 0, m_grab.x, m_grab.y);
  ImageList_DragEnter(header->m_hWnd, m_rect.left + m_grab.x - header->ScrollX(), m_grab.y);
}

// Checks and clears each handle, so it does nothing when no drag image exists; the destructor
// relies on that.
void CColHeadBtn::EndDragImage() {
  if (m_dragImages) {
    ImageList_DragLeave(Header() ? Header()->m_hWnd : nullptr);
    ImageList_EndDrag();
    ImageList_Destroy(m_dragImages);
    m_dragImages = nullptr;
  }
  if (m_snapshot) {
    ::DeleteObject(m_snapshot);
    m_snapshot = nullptr;
  }
}

void CColHeadBtn::OnClick() {
  if (m_suppressClick) return;
  CColumnHeadCtrl* header = Header();
  CDiskListCtrlInner* body = header->Body();
  // A newly chosen column starts ascending; clicking the current sort column flips its direction.
  const bool ascending = body->SortColumn() != m_column ? true : !body->IsAscending();
  body->SortByColumn(m_column, ascending);
  header->Invalidate();
}

void CColHeadBtn::Draw(Gdiplus::Graphics& graphics) {
  const int left = m_rect.left, top = m_rect.top;
  const int width = Width(), height = m_rect.bottom - m_rect.top;
  if (m_pressed) {
    const Gdiplus::Rect face(left + 1, top, width - 2, height - 3);
    Gdiplus::Pen outline(Gdiplus::Color(0xFFA4A496));
    graphics.DrawRectangle(&outline, face);
    Gdiplus::GraphicsPath path;
    path.AddRectangle(face);
    Gdiplus::PathGradientBrush shade(&path);
    shade.SetCenterColor(Gdiplus::Color(0xFFDCDCDC));
    Gdiplus::Color surround(0xFFFAFAFA);
    int surroundCount = 1;
    shade.SetSurroundColors(&surround, &surroundCount);
    shade.SetFocusScales(0.8f, 0.6f);
    graphics.FillRectangle(&shade, face);
  } else {
    Gdiplus::Pen separator(Gdiplus::Color(0xF5C8C8B9));
    graphics.DrawLine(&separator, m_rect.right - 1, top + 2, m_rect.right - 1, top + height - 3);
  }

  // Text starts 6 pixels in. On the sort column the 10-pixel arrow takes 6 to 16, and the text
  // moves to 19.
  int textLeft = left + kTextIndent;
  CDiskListCtrlInner* body = Header()->Body();
  if (body && body->SortColumn() == m_column) {
    DrawSortArrow(graphics, left + kTextIndent, top + 8, body->IsAscending());
    textLeft = left + kTextAfterArrow;
  }
  // A column too narrow to reach past the indent shows no title.
  if (!Header()->Font() || textLeft >= m_rect.right) return;
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  Gdiplus::SolidBrush ink(Gdiplus::Color(0xFF1E1E1E));
  const Gdiplus::RectF area(static_cast<float>(textLeft), static_cast<float>(top),
                            static_cast<float>(m_rect.right - textLeft), static_cast<float>(height));
  graphics.DrawString(m_column->title.c_str(), -1, Header()->Font(), area, &format, &ink);
}
