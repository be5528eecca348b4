/*
 * Lays out and paints the column header and decides what a mouse press means: near a divider it
 * resizes, elsewhere it goes to the buttons through the container's routing. Mouse points are
 * first shifted by the body's scroll offset into content coordinates, where the button rectangles
 * live. The order of m_controls is the column order, so a move reorders that vector and Layout
 * recomputes the rectangles. After a move, a finished resize or a visibility change, the body gets
 * the new total width as its horizontal range and both windows repaint.
 */
#include "ui/controls/ColumnHeadCtrl.h"

#include <algorithm>

#include "ui/controls/ColHeadBtn.h"
#include "ui/controls/ControlsResource.h"
#include "ui/controls/DiskListCtrlInner.h"
#include "ui/controls/ListColumn.h"
#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"

namespace {
int TrackColumnMenu(HMENU menu, POINT screen, HWND owner) {
  // TPM_RETURNCMD makes the call return the chosen id, or 0 on cancel, in place of sending a
  // command message.
  return ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, screen.x,
                          screen.y, 0, owner, nullptr);
}
CColumnHeadCtrl::MenuTracker g_menuTracker = TrackColumnMenu;
}  // namespace

void CColumnHeadCtrl::SetMenuTracker(MenuTracker tracker) {
  g_menuTracker = tracker ? tracker : TrackColumnMenu;
}

CColumnHeadCtrl::~CColumnHeadCtrl() = default;

bool CColumnHeadCtrl::Create(CWnd* parent, int width, CDiskListCtrlInner* body, Gdiplus::Font* font) {
  // Set before the window exists, so handlers that run during CreateEx already find them.
  m_body = body;
  m_font = font;
  const RECT band = {0, 0, width, kHeight};
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, band, parent->m_hWnd, 0);
}

CColHeadBtn* CColumnHeadCtrl::AddColumnButton(ListColumn* column) {
  auto* button = new CColHeadBtn(column);
  const RECT client = GetClientRect();
  button->m_rect = RECT{column->x, 0, column->x + column->width, client.bottom};
  button->m_visible = true;
  AddControl(button);
  return button;
}

CColHeadBtn* CColumnHeadCtrl::ButtonAt(size_t index) const {
  return index < m_controls.size() ? static_cast<CColHeadBtn*>(m_controls[index]) : nullptr;
}

CColHeadBtn* CColumnHeadCtrl::FindButton(int columnId) const {
  for (CCtrl* control : m_controls) {
    auto* button = static_cast<CColHeadBtn*>(control);
    if (button->m_column->id == columnId) return button;
  }
  return nullptr;
}

// Keeps each width and changes only positions. Widths 100, 80 (hidden) and 60 give 0-100 and
// 100-160, and return 160; the hidden button keeps its old rectangle, and with it the width it
// will come back with.
int CColumnHeadCtrl::Layout() {
  int x = 0;
  for (CCtrl* control : m_controls) {
    if (!control->m_visible) continue;
    const int width = control->m_rect.right - control->m_rect.left;
    control->m_rect.left = x;
    control->m_rect.right = x + width;
    x += width;
  }
  return x;
}

CColHeadBtn* CColumnHeadCtrl::DividerAt(POINT content) const {
  for (CCtrl* control : m_controls) {
    if (!control->m_visible) continue;
    const RECT& rc = control->m_rect;
    // A right edge at 100 answers from 92 to 108 inclusive, so it also claims the start of the
    // next column. Where two ranges overlap, the earlier column wins.
    if (content.x >= rc.right - kDividerReach && content.x <= rc.right + kDividerReach && content.y >= 0 &&
        content.y <= rc.bottom - rc.top)
      return static_cast<CColHeadBtn*>(control);
  }
  return nullptr;
}

CColumnHeadCtrl::DropPosition CColumnHeadCtrl::DropPositionAt(int x) const {
  // The fixed y makes the drop depend on x alone, so the pointer may stray above or below the
  // header.
  const POINT probe = {x, 2};
  for (CCtrl* control : m_controls) {
    if (control->m_visible && control->HitTest(probe)) {
      const RECT& rc = control->m_rect;
      return DropPosition{static_cast<CColHeadBtn*>(control), x > (rc.left + rc.right) / 2};
    }
  }
  if (m_controls.empty()) return DropPosition{nullptr, false};
  // Visible buttons stand side by side from 0, so a miss at a positive x lies past the last one
  // and means "after it". Other misses mean "before the first".
  if (x > 0) {
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
      if ((*it)->m_visible) return DropPosition{static_cast<CColHeadBtn*>(*it), true};
  }
  return DropPosition{static_cast<CColHeadBtn*>(m_controls.front()), false};
}

void CColumnHeadCtrl::MoveButton(CColHeadBtn* button, int x) {
  const DropPosition drop = DropPositionAt(x);
  if (!drop.target || drop.target == button) return;
  const auto from = std::find(m_controls.begin(), m_controls.end(), button) - m_controls.begin();
  const auto targetIndex = std::find(m_controls.begin(), m_controls.end(), drop.target) - m_controls.begin();
  // The slot is counted with the button still in place, so removing it from further left shifts
  // the slot down by one. In A B C D, dropping A after C gives slot 3, then 2 once A is erased,
  // and the result is B C A D.
  auto slot = targetIndex + (drop.after ? 1 : 0);
  if (slot == from) return;  // directly in front of itself
  m_controls.erase(m_controls.begin() + from);
  if (slot > from) --slot;
  m_controls.insert(m_controls.begin() + slot, button);
  const int total = Layout();
  if (m_body) {
    m_body->SetHorizontalRange(total);
    m_body->Invalidate();
  }
  Invalidate();
}

int CColumnHeadCtrl::ScrollX() const { return m_body ? m_body->ScrollX() : 0; }

POINT CColumnHeadCtrl::ToContent(POINT client) const { return POINT{client.x + ScrollX(), client.y}; }

void CColumnHeadCtrl::ShowDropMarker(const RECT& marker) {
  m_dropMarker = marker;
  RECT onScreen = marker;
  ::OffsetRect(&onScreen, -ScrollX(), 0);
  // The drag image is hidden while the marker is painted straight onto the window; otherwise it
  // would later restore the pixels it saved before the marker was there.
  ImageList_DragShowNolock(FALSE);
  {
    WindowDC dc(m_hWnd);
    GdiObject<HBRUSH> navy(::CreateSolidBrush(RGB(0, 0, 128)));
    ::FillRect(dc, &onScreen, navy);
  }
  ImageList_DragShowNolock(TRUE);
}

void CColumnHeadCtrl::EraseDropMarker() {
  if (::IsRectEmpty(&m_dropMarker)) return;
  RECT onScreen = m_dropMarker;
  ::OffsetRect(&onScreen, -ScrollX(), 0);
  m_dropMarker = RECT{};
  ImageList_DragShowNolock(FALSE);
  InvalidateRect(onScreen);
  // Forces the repaint now, while the drag image is still hidden, rather than at some later paint
  // message.
  UpdateWindow();
  ImageList_DragShowNolock(TRUE);
}

void CColumnHeadCtrl::ScrollContents(int dx) {
  if (dx != 0) ::ScrollWindowEx(m_hWnd, dx, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
}

void CColumnHeadCtrl::OnLButtonDown(UINT, POINT pt) {
  if (m_body) ::SetFocus(m_body->m_hWnd);
  const POINT content = ToContent(pt);
  if (CColHeadBtn* divider = DividerAt(content)) {
    m_resizing = divider;
    // Remembers how far from the edge the divider was caught, so the edge doesn't jump to the
    // pointer on the first move.
    m_resizeGrab = content.x - divider->m_rect.right;
    ::SetCapture(m_hWnd);
    return;
  }
  RouteLButtonDown(content);
}

void CColumnHeadCtrl::OnMouseMove(UINT flags, POINT pt) {
  const POINT content = ToContent(pt);
  if (m_resizing) {
    ResizeTo(content.x);
    return;
  }
  RouteMouseMove(flags, content);
}

void CColumnHeadCtrl::ResizeTo(int pointerX) {
  CColHeadBtn* button = m_resizing;
  const int left = button->m_rect.left;
  const int oldEdge = button->m_rect.right;
  // With left 100, edge 200 and grab 3, a pointer at 233 gives width 130 and delta 30. A pointer
  // at 110 would give 7, so the minimum of 30 applies.
  const int width = std::max(button->m_minWidth, pointerX - m_resizeGrab - left);
  const int delta = left + width - oldEdge;
  if (delta == 0) return;
  button->m_rect.right = left + width;
  Layout();

  // Only what lies right of the divider moves; the column itself repaints.
  const int scroll = ScrollX();
  const RECT client = GetClientRect();
  // Starts at the old edge, because the pixels on screen still show the layout from before this
  // step.
  const RECT moving = {oldEdge - scroll, 0, client.right, client.bottom};
  ::ScrollWindowEx(m_hWnd, delta, 0, &moving, &client, nullptr, nullptr, SW_INVALIDATE);
  const RECT column = {left - scroll, 0, button->m_rect.right - scroll, client.bottom};
  InvalidateRect(column);
  // The horizontal range is not set here; EndResize does that once the final width is known.
  if (m_body) m_body->ShiftForColumnResize(oldEdge, delta, left, button->m_rect.right);
}

void CColumnHeadCtrl::EndResize() {
  const int total = Layout();
  if (m_body) {
    m_body->SetHorizontalRange(total);
    m_body->Invalidate();
  }
  Invalidate();
  m_resizing = nullptr;
}

void CColumnHeadCtrl::OnLButtonUp(UINT, POINT pt) {
  if (m_resizing) {
    // Must come before ReleaseCapture, which sends the capture change at once: with m_resizing
    // still set, OnCaptureChanged would end the resize a second time.
    EndResize();
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    return;
  }
  RouteLButtonUp(ToContent(pt));
}

// Without the capture no button-up will come to end a divider drag: end it
// now, or every later pointer move would still resize the column.
void CColumnHeadCtrl::OnCaptureChanged(HWND newCapture) {
  if (m_resizing && newCapture != m_hWnd) EndResize();
  CCtrlContainer::OnCaptureChanged(newCapture);
}

void CColumnHeadCtrl::OnMouseLeave() { RouteMouseLeave(); }

BOOL CColumnHeadCtrl::OnSetCursor(HWND wnd, UINT hitTest, UINT message) {
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  if (m_resizing || DividerAt(ToContent(pt))) {
    // Falls back to the system's left-right arrow if the module's own cursor can't be loaded.
    HCURSOR resize = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_COLUMN_RESIZE));
    ::SetCursor(resize ? resize : ::LoadCursorW(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  return CCtrlContainer::OnSetCursor(wnd, hitTest, message);
}

void CColumnHeadCtrl::OnRButtonUp(UINT, POINT pt) { ShowColumnMenu(pt); }

void CColumnHeadCtrl::ShowColumnMenu(POINT client) {
  if (m_body) ::SetFocus(m_body->m_hWnd);
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  for (CCtrl* control : m_controls) {
    const auto* button = static_cast<CColHeadBtn*>(control);
    const ListColumn* column = button->m_column;
    UINT flags = MF_STRING;
    // The first column always shows: it carries the picture.
    if (column->id == 0)
      flags |= MF_CHECKED | MF_GRAYED;
    else if (button->m_visible)
      flags |= MF_CHECKED;
    ::AppendMenuW(menu, flags, static_cast<UINT_PTR>(column->id + 1), column->title.c_str());
  }
  POINT screen = client;
  ::ClientToScreen(m_hWnd, &screen);
  // Item ids are the column id plus one, because 0 stands for no choice: item 4 toggles column 3.
  const int choice = g_menuTracker(menu, screen, m_hWnd);
  ::DestroyMenu(menu);
  if (choice <= 0) return;
  CColHeadBtn* button = FindButton(choice - 1);
  // The greyed entry can't be picked in the real menu, but a replacement tracker may still return
  // its id.
  if (!button || button->m_column->id == 0) return;
  button->m_visible = !button->m_visible;
  const int total = Layout();
  if (m_body) {
    m_body->SetHorizontalRange(total);
    m_body->Invalidate();
  }
  Invalidate();
}

void CColumnHeadCtrl::OnPaint() {
  PaintDC paint(m_hWnd);
  // Moving the origin lets the buttons draw at their content coordinates: at scroll 50, content x
  // 120 lands on client x 70.
  const int scroll = ScrollX();
  ::SetViewportOrgEx(paint, -scroll, 0, nullptr);
  CBufferDC buffer(paint);
  if (buffer.IsEmpty()) return;
  const RECT clip = buffer.ClipBox();
  const RECT client = GetClientRect();
  Gdiplus::Graphics graphics(buffer.Dc());
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);

  const int left = clip.left - 1, width = clip.right - clip.left + 2;
  // The gradient runs from -1 to one past the bottom, exactly the height filled below, so it
  // doesn't start repeating at an edge.
  Gdiplus::LinearGradientBrush background(Gdiplus::Point(0, -1), Gdiplus::Point(0, client.bottom + 1),
                                          Gdiplus::Color(0xFFE8E8E8), Gdiplus::Color(0xFFFAFAFA));
  graphics.FillRectangle(&background, left, -1, width, client.bottom + 2);
  Gdiplus::Pen bottomLine(Gdiplus::Color(0xFFA5ACB5));
  graphics.DrawLine(&bottomLine, left, client.bottom - 1, left + width, client.bottom - 1);
  DrawControls(graphics, clip);
}
