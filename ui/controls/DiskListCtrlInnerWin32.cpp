/*
 * Shows a model's rows as a scrolling list. Painting and mouse input both turn a pixel into a
 * display position, the position into a model row, and build a short-lived row object to draw or
 * handle it. The selection is kept as a model row, while scrolling works on display positions;
 * sorting changes only the mapping between the two. The scroll offsets live in the window's own
 * scroll bars, so they are read back from there whenever needed. Changes of row count or row
 * height must be followed by a new vertical range.
 */
#include "ui/controls/DiskListCtrlInner.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/controls/ColHeadBtn.h"
#include "ui/controls/ControlsResource.h"
#include "ui/controls/DiskListNotify.h"
#include "ui/controls/DiskListRow.h"
#include "ui/controls/ListFonts.h"
#include "ui/controls/ListModel.h"
#include "ui/controls/PngResource.h"
#include "ui/controls/RowSort.h"
#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"

namespace {
const int kTallRowHeight = 48;
const int kColumnRangeMargin = 4;
const int kWheelPixelsPerLine = 12;

// Where the user is dragging a scroll box (32 bits, unlike the message's).
int TrackPosition(HWND hwnd, int bar) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_TRACKPOS;
  ::GetScrollInfo(hwnd, bar, &info);
  return info.nTrackPos;
}
}  // namespace

CDiskListCtrlInner::~CDiskListCtrlInner() {
  // Both windows go before the fonts and columns, so no late message can paint with something
  // already deleted.
  DestroyWindow();
  m_header.DestroyWindow();
  for (ListColumn* column : m_columns) delete column;
  delete m_regularFont;
  delete m_boldFont;
  delete m_fontFamily;
  delete m_imageStrip;
}

bool CDiskListCtrlInner::Create(CWnd* outer, IListModel* model) {
  m_outer = outer;
  const RECT area = outer->GetClientRect();
  // An outer window shorter than the header band gives a body of height 0, not a negative one.
  const RECT body = {0, CColumnHeadCtrl::kHeight, area.right, std::max<LONG>(area.bottom, CColumnHeadCtrl::kHeight)};
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL, body, outer->m_hWnd, 0))
    return false;
  MakeFonts();
  // The header is handed the regular font, so MakeFonts has to run first.
  if (!m_header.Create(outer, area.right, this, m_regularFont)) return false;
  // Messages that arrive while the windows are being created still find no model, and RowCount
  // answers 0 for them.
  m_model = model;
  m_imageStrip = LoadPngResource(L"" DISK_TYPE_ICON_NAME, L"" DISK_TYPE_ICON_TYPE);
  UpdateVerticalRange();
  return true;
}

void CDiskListCtrlInner::MakeFonts() {
  // Only this call hands back the font family, which the destructor deletes along with the fonts.
  m_regularFont = CreateListFont(false, &m_fontFamily);
  m_boldFont = CreateListFont(true, nullptr);
}

void CDiskListCtrlInner::UseTallRows() {
  m_rowHeight = kTallRowHeight;
  UpdateVerticalRange();
}

int CDiskListCtrlInner::InsertColumn(const wchar_t* title, int type, int width) {
  auto* column = new ListColumn();
  column->width = std::max(width, kMinColumnWidth);
  // A new column starts where the existing ones end: stored widths of 100 and 80 put the third
  // column at x 180, with id 2.
  for (const ListColumn* existing : m_columns) column->x += existing->width;
  column->id = static_cast<int>(m_columns.size());
  column->type = type;
  column->title = title ? title : L"";
  m_columns.push_back(column);
  m_header.AddColumnButton(column);
  // The range ends a little past the last column: x 180 and width 60 give a content width of 244.
  SetHorizontalRange(column->x + column->width + kColumnRangeMargin);
  return column->id;
}

void CDiskListCtrlInner::SetModel(IListModel* model) {
  m_model = model;
  UpdateVerticalRange();
  // The old order holds row indexes of the previous model, so it is rebuilt before anything is
  // painted. The selection is dropped for the same reason, without a notice to the owner.
  if (m_sortColumn) m_displayOrder = BuildDisplayOrder(*m_model, *m_sortColumn, m_ascending);
  m_selectedRow = -1;
  Invalidate();
}

int CDiskListCtrlInner::RowCount() const { return m_model ? m_model->GetCount() : 0; }

// Maps through the sort order when there is one: with an order of {2, 0, 1}, position 0 shows row
// 2. Unsorted, position and row are the same number. Positions outside the list give -1, which
// callers test for or pass on to SelectRow, where it is ignored.
int CDiskListCtrlInner::RowAtDisplay(int position) const {
  if (position < 0) return -1;
  if (m_sortColumn) {
    return static_cast<size_t>(position) < m_displayOrder.size() ? m_displayOrder[position] : -1;
  }
  return position < RowCount() ? position : -1;
}

// The inverse of RowAtDisplay: with an order of {2, 0, 1}, row 0 is at position 1. A sorted list
// is searched from the start, so the cost grows with the row count. An unsorted row is returned
// without a check against the count.
int CDiskListCtrlInner::DisplayPositionOf(int row) const {
  if (row < 0) return -1;
  if (!m_sortColumn) return row;
  const auto found = std::find(m_displayOrder.begin(), m_displayOrder.end(), row);
  return found == m_displayOrder.end() ? -1 : static_cast<int>(found - m_displayOrder.begin());
}

// A null column goes back to the model's own order. The selection stays on the same model row,
// which may now be at another position, and the list does not scroll after it.
void CDiskListCtrlInner::SortByColumn(ListColumn* column, bool ascending) {
  m_sortColumn = column;
  m_ascending = ascending;
  m_displayOrder.clear();
  if (column && m_model) m_displayOrder = BuildDisplayOrder(*m_model, *column, ascending);
  Invalidate();
}

void CDiskListCtrlInner::SelectRow(int row) {
  // Selecting the current row again sends no second notice, and a row of -1, as from RowAtDisplay
  // on an empty list, is ignored here.
  if (row == m_selectedRow || row < 0 || row >= RowCount()) return;
  const int previous = m_selectedRow;
  m_selectedRow = row;
  // Without an earlier selection this is -1, which has no position, so nothing is repainted for
  // it.
  InvalidateRowBand(previous);
  InvalidateRowBand(row);
  ScrollIntoView(row);
  // Sent last, so the owner finds the new selection and scroll position already in place.
  NotifyOwner(WM_DISKLIST_SELCHANGE, static_cast<WPARAM>(ControlId()), row);
}

void CDiskListCtrlInner::MarkSelected(int row) {
  m_selectedRow = row;
  Invalidate();
}

void CDiskListCtrlInner::InvalidateRowBand(int row) {
  const int position = DisplayPositionOf(row);
  if (position < 0) return;
  const RECT client = GetClientRect();
  // Position 10 with 20-pixel rows, scrolled by 150, has its band at client y 50.
  const int top = position * m_rowHeight - ScrollY();
  InvalidateRect(RECT{0, top, client.right, top + m_rowHeight});
}

// Scrolls by the smallest distance that shows the whole row. With 20-pixel rows, a client height
// of 100 and no scrolling yet, position 6 spans 120 to 140, so the list moves to 40.
void CDiskListCtrlInner::ScrollIntoView(int row) {
  const int position = DisplayPositionOf(row);
  if (position < 0) return;
  const int top = position * m_rowHeight, bottom = top + m_rowHeight;
  const int visibleTop = ScrollY();
  const int visibleBottom = visibleTop + GetClientRect().bottom;
  if (top < visibleTop)
    SetVerticalPosition(top);
  else if (bottom > visibleBottom)
    SetVerticalPosition(visibleTop + (bottom - visibleBottom));
}

int CDiskListCtrlInner::ControlId() const { return m_outer ? m_outer->GetDlgCtrlID() : 0; }

LRESULT CDiskListCtrlInner::NotifyOwner(UINT msg, WPARAM wp, LPARAM lp) {
  return m_outer ? ::SendMessageW(m_outer->GetOwner(), msg, wp, lp) : 0;
}

LRESULT CDiskListCtrlInner::NotifyParent(UINT msg, WPARAM wp, LPARAM lp) {
  return m_outer ? ::SendMessageW(m_outer->GetParent(), msg, wp, lp) : 0;
}

// Scrolling ----------------------------------------------------------------

int CDiskListCtrlInner::ScrollX() const { return m_hWnd ? ::GetScrollPos(m_hWnd, SB_HORZ) : 0; }
int CDiskListCtrlInner::ScrollY() const { return m_hWnd ? ::GetScrollPos(m_hWnd, SB_VERT) : 0; }

int CDiskListCtrlInner::ContentHeight() const { return RowCount() * m_rowHeight; }

// Fifty rows of 20 pixels in a client 300 high can scroll to 700 at most; content that fits gives
// 0.
int CDiskListCtrlInner::MaxVerticalPosition() const {
  return std::max(0, ContentHeight() - static_cast<int>(GetClientRect().bottom));
}

int CDiskListCtrlInner::MaxHorizontalPosition() const {
  return std::max(0, m_contentWidth - static_cast<int>(GetClientRect().right));
}

// The range's last position is the content's last pixel, so the system shows
// the bar exactly while the client area is smaller than the content.
void CDiskListCtrlInner::UpdateVerticalRange() {
  // Row height may be set before the window exists; Create calls this again once it does.
  if (!m_hWnd) return;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  // The position is not set here, but the system pulls it back if it no longer fits the new range.
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = std::max(0, ContentHeight() - 1);
  info.nPage = static_cast<UINT>(GetClientRect().bottom);
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  Invalidate();
}

void CDiskListCtrlInner::SetHorizontalRange(int contentWidth) {
  m_contentWidth = contentWidth;
  if (!m_hWnd) return;
  const int before = ScrollX();
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = std::max(0, contentWidth - 1);
  info.nPage = static_cast<UINT>(GetClientRect().right);
  ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
  // A narrower range can make the system move the position: in a client 300 wide, going from 500
  // to 400 pixels of content takes position 200 back to 100. Body and header are then both drawn
  // at the old offset and need a repaint.
  if (ScrollX() != before) {
    Invalidate();
    m_header.Invalidate();
  }
}

void CDiskListCtrlInner::SetVerticalPosition(int position) {
  // Clamping comes first so that the pixels are moved by exactly the distance the bar moves. Going
  // from 40 to 60 shifts the picture by -20, and only the uncovered strip is repainted.
  position = std::clamp(position, 0, MaxVerticalPosition());
  const int before = ScrollY();
  if (position == before) return;
  ::SetScrollPos(m_hWnd, SB_VERT, position, TRUE);
  ::ScrollWindowEx(m_hWnd, 0, before - position, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
}

void CDiskListCtrlInner::SetHorizontalPosition(int position) {
  position = std::clamp(position, 0, MaxHorizontalPosition());
  const int before = ScrollX();
  if (position == before) return;
  ::SetScrollPos(m_hWnd, SB_HORZ, position, TRUE);
  Invalidate();
  // The header is a window of its own and has to be moved by the same distance to stay above its
  // columns.
  m_header.ScrollContents(before - position);
}

void CDiskListCtrlInner::ShiftForColumnResize(int oldEdge, int delta, int columnLeft, int newEdge) {
  const RECT client = GetClientRect();
  const int x = oldEdge - ScrollX();
  // Moves one horizontal band right of the old edge; bands that are empty or outside the client
  // area are skipped.
  auto shift = [&](LONG top, LONG right, LONG bottom) {
    if (bottom <= top) return;
    const RECT band = {x, top, right, bottom};
    ::ScrollWindowEx(m_hWnd, delta, 0, &band, &client, nullptr, nullptr, SW_INVALIDATE);
  };
  const int position = DisplayPositionOf(m_selectedRow);
  if (position < 0) {
    shift(0, client.right, client.bottom);
  } else {
    // The selection band spans the client width: shifting it with the rest
    // would tear its right end, so its inside moves on its own.
    const int top = position * m_rowHeight - ScrollY();
    const int bottom = top + m_rowHeight;
    shift(0, client.right, std::min<LONG>(top, client.bottom));
    shift(std::max(0, bottom), client.right, client.bottom);
    // Leaves the band's first and last pixel rows and its last column in place, since the focus
    // frame runs there. For a 20-pixel row at y 40, only y 41 to 58 move.
    shift(std::max(0, top + 1), client.right - 1, std::min<LONG>(bottom - 1, client.bottom));
  }
  const int scroll = ScrollX();
  // The arguments are content coordinates. The farther of both edges is taken, so the repaint
  // covers the column whether it grew or shrank.
  InvalidateRect(RECT{columnLeft - scroll, 0, std::max(newEdge, oldEdge) - scroll, client.bottom});
}

void CDiskListCtrlInner::OnSize(UINT, int cx, int cy) {
  const int beforeX = ScrollX();
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  // A resize leaves the content size alone, so only the page changes; a larger page can still pull
  // the position back, hence the comparison below.
  info.fMask = SIF_PAGE;
  info.nPage = static_cast<UINT>(std::max(cy, 0));
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  info.nPage = static_cast<UINT>(std::max(cx, 0));
  ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
  if (ScrollX() != beforeX) m_header.Invalidate();
  Invalidate();
}

void CDiskListCtrlInner::OnVScroll(UINT code, UINT) {
  const int page = GetClientRect().bottom;
  const int position = ScrollY();
  // The targets may lie outside the range, because the position setters clamp them.
  switch (code) {
    case SB_LINEUP: SetVerticalPosition(position - kLineStep); break;
    case SB_LINEDOWN: SetVerticalPosition(position + kLineStep); break;
    case SB_PAGEUP: SetVerticalPosition(position - page); break;
    case SB_PAGEDOWN: SetVerticalPosition(position + page); break;
    case SB_THUMBTRACK: SetVerticalPosition(TrackPosition(m_hWnd, SB_VERT)); break;
    case SB_TOP: SetVerticalPosition(0); break;
    case SB_BOTTOM: SetVerticalPosition(MaxVerticalPosition()); break;
    default: break;
  }
}

void CDiskListCtrlInner::OnHScroll(UINT code, UINT) {
  const int page = GetClientRect().right;
  const int position = ScrollX();
  switch (code) {
    case SB_LINELEFT: SetHorizontalPosition(position - kLineStep); break;
    case SB_LINERIGHT: SetHorizontalPosition(position + kLineStep); break;
    case SB_PAGELEFT: SetHorizontalPosition(position - page); break;
    case SB_PAGERIGHT: SetHorizontalPosition(position + page); break;
    case SB_THUMBTRACK: SetHorizontalPosition(TrackPosition(m_hWnd, SB_HORZ)); break;
    default: break;
  }
}

BOOL CDiskListCtrlInner::OnMouseWheel(UINT, short delta, POINT) {
  // Without a vertical bar the wheel is not the list's.
  if (GetClientRect().bottom >= ContentHeight()) return static_cast<BOOL>(Default());
  UINT lines = 3;
  if (!::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  // One notch of 120 at 3 lines gives 36 pixels. Multiplying before dividing keeps part of a
  // notch: a delta of 40 still gives 12. A positive delta means scrolling up, so it is subtracted
  // below.
  const int pixels = delta * static_cast<int>(lines) / WHEEL_DELTA * kWheelPixelsPerLine;
  SetVerticalPosition(ScrollY() - pixels);
  return TRUE;
}

// Keyboard and focus ---------------------------------------------------------

void CDiskListCtrlInner::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  const WPARAM id = static_cast<WPARAM>(ControlId());
  switch (key) {
    case VK_BACK:
      NotifyParent(WM_DISKLIST_BACK, id, 0);
      break;
    case VK_RETURN:
      // Enter and Backspace go to the outer control's parent, unlike the selection notices, which
      // go to its owner.
      if (m_selectedRow != -1) NotifyParent(WM_DISKLIST_RETURN, id, m_selectedRow);
      break;
    case VK_SPACE:
      return;  // row check marks are not used
    case VK_PRIOR:
      SetVerticalPosition(ScrollY() - GetClientRect().bottom);
      break;
    case VK_NEXT:
      SetVerticalPosition(ScrollY() + GetClientRect().bottom);
      break;
    case VK_HOME:
      SetVerticalPosition(0);
      break;
    case VK_END:
      SetVerticalPosition(MaxVerticalPosition());
      break;
    case VK_LEFT:
      SetHorizontalPosition(ScrollX() - kHorizontalStep);
      break;
    case VK_RIGHT:
      SetHorizontalPosition(ScrollX() + kHorizontalStep);
      break;
    case VK_UP: {
      const int position = DisplayPositionOf(m_selectedRow);
      // With nothing selected the position is -1, so Up does nothing, while Down starts at the
      // first displayed row.
      if (position > 0) SelectRow(RowAtDisplay(position - 1));
      break;
    }
    case VK_DOWN: {
      const int position = DisplayPositionOf(m_selectedRow);
      if (m_selectedRow == -1)
        SelectRow(RowAtDisplay(0));
      else if (position >= 0 && position + 1 < RowCount())
        SelectRow(RowAtDisplay(position + 1));
      break;
    }
    default:
      break;
  }
  // Keys handled above still reach the base class, except Space, which returned early.
  CWnd::OnKeyDown(key, repeat, flags);
}

void CDiskListCtrlInner::OnSetFocus(HWND oldFocus) {
  // The main window learns from this which window to refocus later.
  MSG gained = {};
  // Windows sends WM_SETFOCUS straight to the window procedure, past the message loop, so a
  // message is built here to take it through the pre-translate handlers.
  gained.hwnd = m_hWnd;
  gained.message = WM_SETFOCUS;
  gained.wParam = reinterpret_cast<WPARAM>(oldFocus);
  CWnd::WalkPreTranslateTree(&gained);
  // The dotted frame around the selection depends on the focus, so gaining or losing it needs a
  // repaint.
  Invalidate();
}

void CDiskListCtrlInner::OnKillFocus(HWND) { Invalidate(); }

void CDiskListCtrlInner::OnShowWindow(BOOL show, UINT status) {
  // The header is created on the outer control and does not hide with the body. Its window does
  // not exist yet when the body is first shown during Create.
  if (m_header.m_hWnd) m_header.ShowWindow(show ? SW_SHOW : SW_HIDE);
  CWnd::OnShowWindow(show, status);
}

// Mouse ----------------------------------------------------------------------

bool CDiskListCtrlInner::RouteToRow(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  POINT pt;
  // The lParam of WM_SETCURSOR holds a hit code and a message number, not a point, so the cursor
  // is asked for its position.
  if (msg == WM_SETCURSOR) {
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
  } else {
    pt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  }
  const int contentY = pt.y + ScrollY();
  if (contentY < 0 || m_rowHeight <= 0) return false;
  // Client y 50 scrolled by 130 is content y 180, which with 20-pixel rows is position 9.
  const int position = contentY / m_rowHeight;
  if (position >= RowCount()) return false;  // below the last row
  const int row = RowAtDisplay(position);
  if (row < 0) return false;
  CDiskListRow target(position * m_rowHeight, m_rowHeight, row, this);
  if (!target.HandleMouseMessage(msg, wp, lp)) return false;
  // TRUE for WM_SETCURSOR tells Windows that the cursor has been dealt with.
  result = msg == WM_SETCURSOR ? TRUE : 0;
  return true;
}

// Button presses take the focus before the row sees them, since keyboard input depends on it.
// Mouse messages that no row takes go on to the base class.
LRESULT CDiskListCtrlInner::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MBUTTONDOWN:
      ::SetFocus(m_hWnd);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      ::SetFocus(m_hWnd);
      [[fallthrough]];
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_SETCURSOR: {
      LRESULT result = 0;
      if (RouteToRow(msg, wp, lp, result)) return result;
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}

// Painting -------------------------------------------------------------------

void CDiskListCtrlInner::OnPaint() {
  PaintDC paint(m_hWnd);
  ::SetViewportOrgEx(paint, -ScrollX(), -ScrollY(), nullptr);
  // The origin is shifted before the buffer is made, so the clip box and all drawing below use
  // content coordinates.
  CBufferDC buffer(paint);
  if (buffer.IsEmpty()) return;
  const RECT clip = buffer.ClipBox();
  Gdiplus::Graphics graphics(buffer.Dc());
  // Background erasing is turned off, so this fill has to come before the return for an empty
  // list.
  graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
  graphics.SetClip(Gdiplus::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));

  const int count = RowCount();
  if (count == 0 || m_rowHeight <= 0) return;
  // Only rows touching the clip are built: with 20-pixel rows, a clip from 130 to 215 covers
  // positions 6 to 10.
  const int first = std::max(0, static_cast<int>(clip.top) / m_rowHeight);
  const int last = std::min(static_cast<int>(clip.bottom) / m_rowHeight, count - 1);
  for (int position = first; position <= last; ++position) {
    const int row = RowAtDisplay(position);
    if (row < 0) continue;
    CDiskListRow painted(position * m_rowHeight, m_rowHeight, row, this);
    painted.Draw(graphics, clip);
  }
}
