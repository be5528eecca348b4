// The column header through mouse messages: click to sort, divider resizing
// with its minimum, the column menu, and reordering by drag.
#include "tests/ui/ListFixture.h"
#include "ui/controls/ControlsResource.h"

namespace {

using ColumnHeaderTest = ListFixture;

// Sorting happens on release: the same column again flips the direction, while another column
// starts ascending whatever the last direction was.
TEST_F(ColumnHeaderTest, ClickSortsAscendingThenToggles) {
  Build(FourRows());
  const POINT at = ButtonCentre(kTotal);
  // A press that wanders 2 pixels is still a click.
  HeaderMouse(WM_LBUTTONDOWN, at.x, at.y);
  HeaderMouse(WM_MOUSEMOVE, at.x + 2, at.y);
  HeaderMouse(WM_LBUTTONUP, at.x + 2, at.y);
  EXPECT_EQ(Body().SortColumn(), Body().m_columns[kTotal]);
  EXPECT_TRUE(Body().IsAscending());
  ClickHeader(kTotal);
  EXPECT_FALSE(Body().IsAscending());
  ClickHeader(kName);
  EXPECT_EQ(Body().SortColumn(), Body().m_columns[kName]);
  EXPECT_TRUE(Body().IsAscending()) << "a new sort column starts ascending";
  EXPECT_FALSE(Header().FindButton(kName)->m_pressed);
  EXPECT_EQ(::GetFocus(), BodyHwnd()) << "pressing the header focuses the list";
}

// Windows sends WM_LBUTTONDBLCLK in place of the second WM_LBUTTONDOWN. If the header did not
// treat it as a press, the release after it would find no pressed button and every quick second
// click would be lost.
TEST_F(ColumnHeaderTest, AQuickSecondClickSortsAgain) {
  Build(FourRows());
  const POINT at = ButtonCentre(kTotal);
  ClickHeader(kTotal);
  ASSERT_TRUE(Body().IsAscending());
  // The second press of a quick pair comes as a double click.
  HeaderMouse(WM_LBUTTONDBLCLK, at.x, at.y);
  HeaderMouse(WM_LBUTTONUP, at.x, at.y);
  EXPECT_EQ(Body().SortColumn(), Body().m_columns[kTotal]);
  EXPECT_FALSE(Body().IsAscending());
}

// Arrow pixels in rows of the arrow's 10 x 6 box on the name column's button
// (left 0; the title starts right of the box once the column sorts): the
// arrow's flat side is a full row, its tip a dot.
int ArrowPixelsInRows(HWND header, int firstRow, int lastRow) {
  ::RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The redraw above paints before it returns, so the pixels read here show the current sort
  // direction.
  HDC dc = ::GetDC(header);
  // Counts pixels whose red value is below 0xC8. Three rows of 13 columns give at most 39.
  int dark = 0;
  for (int y = firstRow; y <= lastRow; ++y)
    for (int x = 5; x <= 17; ++x) dark += GetRValue(::GetPixel(dc, x, y)) < 0xC8;
  ::ReleaseDC(header, dc);
  return dark;
}

// The two bands are compared with each other, three rows near the top against three near the
// bottom, so the test needs no exact pixel count. The flat side must win by at least 5 pixels.
TEST_F(ColumnHeaderTest, SortArrowPointsTheSortDirection) {
  Build(FourRows());
  ClickHeader(kName);
  ASSERT_TRUE(Body().IsAscending());
  int top = ArrowPixelsInRows(HeaderHwnd(), 7, 9), bottom = ArrowPixelsInRows(HeaderHwnd(), 13, 15);
  EXPECT_GT(bottom, top + 4) << "ascending points up: flat side at the bottom";
  ClickHeader(kName);
  ASSERT_FALSE(Body().IsAscending());
  top = ArrowPixelsInRows(HeaderHwnd(), 7, 9), bottom = ArrowPixelsInRows(HeaderHwnd(), 13, 15);
  EXPECT_GT(top, bottom + 4) << "descending points down: flat side at the top";
}

// SetCapture on another window makes Windows send WM_CAPTURECHANGED to the header, which has to
// drop whatever the mouse was doing. The resize keeps the width reached so far; the press is
// forgotten without a sort.
TEST_F(ColumnHeaderTest, LosingTheCaptureEndsAResizeAndAPress) {
  Build(FourRows());
  CColHeadBtn* total = Header().FindButton(kTotal);
  const int right = total->m_rect.right;
  HeaderMouse(WM_LBUTTONDOWN, right, 10);
  ASSERT_EQ(Header().m_resizing, total);
  HeaderMouse(WM_MOUSEMOVE, right + 20, 10);
  ASSERT_EQ(total->Width(), 100);
  ::SetCapture(BodyHwnd());  // say a menu or another window took the mouse
  EXPECT_EQ(Header().m_resizing, nullptr);
  // Were the resize still active, this move would make the column 80 + 60 = 140 wide.
  HeaderMouse(WM_MOUSEMOVE, right + 60, 10);
  EXPECT_EQ(total->Width(), 100) << "later moves no longer resize";
  EXPECT_EQ(Header().FindButton(kFsCode)->m_rect.left, total->m_rect.right) << "laid out at the last width";
  ::ReleaseCapture();

  const POINT at = ButtonCentre(kName);
  HeaderMouse(WM_LBUTTONDOWN, at.x, at.y);
  ASSERT_TRUE(Header().FindButton(kName)->m_pressed);
  ::SetCapture(BodyHwnd());
  EXPECT_FALSE(Header().FindButton(kName)->m_pressed);
  // This release lies on the button that was pressed, so it would sort if the press had survived.
  HeaderMouse(WM_LBUTTONUP, at.x, at.y);
  EXPECT_EQ(Body().SortColumn(), nullptr) << "a press that lost the mouse is not a click";
  ::ReleaseCapture();
}

// No move is sent between press and release, so no drag has begun; the release just misses the
// button and the press is dropped.
TEST_F(ColumnHeaderTest, ReleaseOverAnotherButtonDoesNotSort) {
  Build(FourRows());
  const POINT from = ButtonCentre(kName);
  HeaderMouse(WM_LBUTTONDOWN, from.x, from.y);
  HeaderMouse(WM_LBUTTONUP, from.x + 1, 40);  // below the header: outside the button
  EXPECT_EQ(Body().SortColumn(), nullptr);
}

// The column spans 200 to 280 at first. The width follows the distance from the press and not the
// pointer's own position, so the 3 pixels between the grab point and the edge do not make the
// column jump.
TEST_F(ColumnHeaderTest, DividerResizesDownToThirtyPixels) {
  Build(FourRows());
  CColHeadBtn* total = Header().FindButton(kTotal);
  const int left = total->m_rect.left, right = total->m_rect.right;
  const int nextLeftBefore = Header().FindButton(kFsCode)->m_rect.left;
  ASSERT_EQ(nextLeftBefore, right);

  HeaderMouse(WM_LBUTTONDOWN, right - 3, 10);  // grabbed 3 pixels left of the edge
  ASSERT_EQ(Header().m_resizing, total);
  // From 277 to 317 is 40 pixels, which makes the width 120; measured from the pointer to the left
  // edge it would be 117.
  HeaderMouse(WM_MOUSEMOVE, right + 37, 10);
  EXPECT_EQ(total->Width(), 80 + 40);
  EXPECT_EQ(Header().FindButton(kFsCode)->m_rect.left, left + 120) << "the columns to the right follow";
  // From 277 to 205 is -72, which would leave 8 pixels, so the minimum of 30 applies.
  HeaderMouse(WM_MOUSEMOVE, left + 5, 10);
  EXPECT_EQ(total->Width(), 30) << "never below the minimum";
  HeaderMouse(WM_MOUSEMOVE, left - 50, 10);
  EXPECT_EQ(total->Width(), 30);
  HeaderMouse(WM_LBUTTONUP, left - 50, 10);
  EXPECT_EQ(Header().m_resizing, nullptr);
  EXPECT_EQ(Body().SortColumn(), nullptr) << "resizing is not a click";
  // The seven widths with the resized column at 30 make 500. SCROLLINFO's nMax is the last
  // position and not a count, hence the + 1.
  const int visibleTotal = 120 + 80 + 30 + 50 + 50 + 120 + 50;
  EXPECT_EQ(Scroll(SB_HORZ).nMax + 1, visibleTotal) << "range is the visible total after a resize";
}

TEST_F(ColumnHeaderTest, ScrolledHeaderResizesTheColumnUnderThePointer) {
  Build(FourRows());
  // Each key press scrolls by 10 pixels. The first column ends at content x 120, so 30 pixels of
  // scrolling put its divider at client x 90.
  for (int i = 0; i < 3; ++i) Key(VK_RIGHT);
  ASSERT_EQ(Header().ScrollX(), 30);
  // The divider between "Volume" and "File System" shows at client x 90.
  HeaderMouse(WM_LBUTTONDOWN, 90, 10);
  ASSERT_EQ(Header().m_resizing, Header().FindButton(kName));
  // Ten pixels further than the press, so the width goes from 120 to 130. A hit test that left out
  // the scroll offset would find no divider at 90.
  HeaderMouse(WM_MOUSEMOVE, 100, 10);
  HeaderMouse(WM_LBUTTONUP, 100, 10);
  EXPECT_EQ(Header().FindButton(kName)->Width(), 130);
}

TEST_F(ColumnHeaderTest, PaintedBand) {
  Build(FourRows());
  ::RedrawWindow(HeaderHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = ::GetDC(HeaderHwnd());
  // The sample column x 60 lies within the first button, which spans 0 to 120.
  EXPECT_EQ(::GetPixel(dc, 60, 23), RGB(0xA5, 0xAC, 0xB5)) << "bottom line";
  const COLORREF top = ::GetPixel(dc, 60, 0), lower = ::GetPixel(dc, 60, 20);
  EXPECT_LT(GetRValue(top), GetRValue(lower)) << "light grey gradient, darker at the top";
  EXPECT_NEAR(GetRValue(top), 0xE8, 2);
  ::ReleaseDC(HeaderHwnd(), dc);
}

// WM_SETCURSOR carries no coordinates, so the real pointer is moved before each message.
TEST_F(ColumnHeaderTest, ResizePointerOverADivider) {
  Build(FourRows());
  const RECT& rc = Header().FindButton(kName)->m_rect;
  // Six pixels to the right of the edge still count as the divider, although that point already
  // lies in the next button.
  POINT onDivider = {rc.right + 6, 12};
  ::ClientToScreen(HeaderHwnd(), &onDivider);
  ASSERT_TRUE(::SetCursorPos(onDivider.x, onDivider.y));
  // LoadCursorW returns the same shared handle each time for one resource, so comparing handles is
  // enough to identify the cursor.
  HCURSOR resize = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_COLUMN_RESIZE));
  ASSERT_NE(resize, nullptr) << "cursor 130 in the resources";
  ::SetCursor(nullptr);
  // The cursor was cleared just before, so a match afterwards can come from this message alone.
  // TRUE tells Windows that the cursor has been set and stops further handling.
  EXPECT_TRUE(::SendMessageW(HeaderHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(HeaderHwnd()),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(::GetCursor(), resize);

  POINT middle = {(rc.left + rc.right) / 2, 12};
  ::ClientToScreen(HeaderHwnd(), &middle);
  ::SetCursorPos(middle.x, middle.y);
  ::SendMessageW(HeaderHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(HeaderHwnd()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(::GetCursor(), resize);
}

// One entry of the column menu, copied out so that tests can look at it after the menu itself is
// gone.
struct MenuItem {
  UINT id;
  UINT state;
  std::wstring text;
};
// The menu as last opened; each opening replaces it.
std::vector<MenuItem> g_lastMenu;
// The item id the next menu pretends the user picked; 0 stands for closing the menu without a
// choice.
int g_choice = 0;
// Takes the place of the real popup, which would wait for a user. It copies the items and at once
// returns the choice set beforehand.
int RecordMenu(HMENU menu, POINT, HWND) {
  g_lastMenu.clear();
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
    // Read by position and not by id, so the vector index is the item's place in the menu.
    g_lastMenu.push_back({::GetMenuItemID(menu, i), ::GetMenuState(menu, i, MF_BYPOSITION), text});
  }
  return g_choice;
}

// Routes the header's menu through RecordMenu. A test sets the choice and sends a right click; the
// header builds its menu, hands it to the recorder and acts on the returned id. The tracker is
// static and so outlives a test, which is why TearDown puts it back before the fixture is taken
// down.
class ColumnMenuTest : public ColumnHeaderTest {
 protected:
  void SetUp() override { CColumnHeadCtrl::SetMenuTracker(RecordMenu); }
  void TearDown() override {
    CColumnHeadCtrl::SetMenuTracker(nullptr);
    ColumnHeaderTest::TearDown();
  }
  // Item ids are the column index plus 1, because 0 already means no choice.
  void ChooseFromMenu(int itemId) {
    g_choice = itemId;
    ::SendMessageW(HeaderHwnd(), WM_RBUTTONUP, 0, PointParam(30, 10));
  }
};

TEST_F(ColumnMenuTest, HideAndShowColumns) {
  Build(FourRows());
  ChooseFromMenu(0);  // closed without a choice
  ASSERT_EQ(g_lastMenu.size(), static_cast<size_t>(kColumnCount));
  EXPECT_EQ(g_lastMenu[0].id, 1u);
  EXPECT_EQ(g_lastMenu[0].text, L"Volume");
  EXPECT_TRUE(g_lastMenu[0].state & MF_CHECKED);
  EXPECT_TRUE(g_lastMenu[0].state & MF_GRAYED) << "the first column cannot be hidden";
  for (size_t i = 1; i < g_lastMenu.size(); ++i) {
    EXPECT_EQ(g_lastMenu[i].id, i + 1);
    EXPECT_TRUE(g_lastMenu[i].state & MF_CHECKED);
    EXPECT_FALSE(g_lastMenu[i].state & MF_GRAYED);
  }

  // Before any change the range is 554: the seven widths, 550 in all, plus 4.
  const int fullRange = Scroll(SB_HORZ).nMax + 1;
  ChooseFromMenu(kFileSystem + 1);
  EXPECT_FALSE(Header().FindButton(kFileSystem)->m_visible);
  EXPECT_EQ(Header().FindButton(kTotal)->m_rect.left, 120) << "the gap closes";
  EXPECT_EQ(Scroll(SB_HORZ).nMax + 1, 120 + 80 + 50 + 50 + 120 + 50) << "range shrinks to the visible total";
  // Opens the menu again just to record its new check marks; choosing nothing changes no column.
  ChooseFromMenu(0);
  EXPECT_FALSE(g_lastMenu[kFileSystem].state & MF_CHECKED);

  ChooseFromMenu(kFileSystem + 1);
  EXPECT_TRUE(Header().FindButton(kFileSystem)->m_visible);
  EXPECT_EQ(HeaderOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6})) << "back in its place";
  EXPECT_EQ(Header().FindButton(kTotal)->m_rect.left, 200);
  // The header's new layout sets the range to the bare total, 550, without the 4 extra pixels of
  // the first build.
  EXPECT_EQ(Scroll(SB_HORZ).nMax + 1, fullRange - 4);

  // A real menu does not return a greyed item, but the recorder does, so this checks that the
  // header itself refuses to hide the first column.
  ChooseFromMenu(kName + 1);
  EXPECT_TRUE(Header().FindButton(kName)->m_visible) << "greyed item: nothing happens";
}

TEST_F(ColumnHeaderTest, HiddenButtonsAreSkippedWhenDropping) {
  Build(FourRows());
  Header().FindButton(kFileSystem)->m_visible = false;
  // The flag was set directly, so the rectangles are out of date until Layout runs; it moves
  // "Total Size" to 120..200.
  Header().Layout();
  // The drop position ignores hidden buttons: x inside the old place of
  // "File System" now hits "Total Size".
  EXPECT_EQ(Header().DropPositionAt(130).target, Header().FindButton(kTotal));
}

// The dragged column starts at 120..200 and is dropped on the right half of the one at 280..330,
// at x 325, so it lands behind it. The drop marker is 2 pixels wide and starts at the target's
// right edge, x 330.
TEST_F(ColumnHeaderTest, DragMovesAColumnAndDoesNotSort) {
  Build(FourRows());
  const POINT from = ButtonCentre(kFileSystem);
  HeaderMouse(WM_LBUTTONDOWN, from.x, from.y);
  HeaderMouse(WM_MOUSEMOVE, from.x + 1, from.y);
  EXPECT_FALSE(Header().FindButton(kFileSystem)->m_dragging) << "less than 3 pixels";
  const RECT& fs = Header().FindButton(kFsCode)->m_rect;
  const int rightHalfOfFs = fs.right - 5;
  HeaderMouse(WM_MOUSEMOVE, rightHalfOfFs, from.y);
  EXPECT_TRUE(Header().FindButton(kFileSystem)->m_dragging);
  EXPECT_FALSE(::IsRectEmpty(&Header().m_dropMarker));
  EXPECT_EQ(Header().m_dropMarker.left, fs.right) << "marker at the right edge of the target";
  EXPECT_EQ(Header().m_dropMarker.right - Header().m_dropMarker.left, 2);
  HeaderMouse(WM_LBUTTONUP, rightHalfOfFs, from.y);
  EXPECT_EQ(HeaderOrder(), (std::vector<int>{0, 2, 3, 1, 4, 5, 6}));
  EXPECT_EQ(Body().SortColumn(), nullptr) << "a drag that ends is not a click";
  EXPECT_TRUE(::IsRectEmpty(&Header().m_dropMarker));
  EXPECT_FALSE(Header().FindButton(kFileSystem)->m_pressed);
  // The first column and the two that moved ahead take up 250 pixels.
  EXPECT_EQ(Header().FindButton(kFileSystem)->m_rect.left, 120 + 80 + 50) << "laid out at its new place";
}

// An insertion point next to the dragged column, on either side, is the place it already has. Each
// case is dropped there by a full drag, and the order must stay as it was.
TEST_F(ColumnHeaderTest, DropsOntoItsOwnSlotChangeNothing) {
  Build(FourRows());
  const std::vector<int> original = {0, 1, 2, 3, 4, 5, 6};
  const RECT fileSystem = Header().FindButton(kFileSystem)->m_rect;  // 120..200
  const struct {
    const char* why;
    int dropX;
  } kCases[] = {
      {"own left half", fileSystem.left + 8},
      {"own right half", fileSystem.right - 8},
      {"right half of the button before it", fileSystem.left - 10},
      {"left half of the button after it", fileSystem.right + 10},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const POINT from = ButtonCentre(kFileSystem);
    HeaderMouse(WM_LBUTTONDOWN, from.x, from.y);
    // Four pixels towards the drop point pass the drag threshold first; without a drag, a release
    // on the button itself would be a click and would sort.
    HeaderMouse(WM_MOUSEMOVE, c.dropX > from.x ? from.x + 4 : from.x - 4, from.y);
    HeaderMouse(WM_MOUSEMOVE, c.dropX, from.y);
    HeaderMouse(WM_LBUTTONUP, c.dropX, from.y);
    EXPECT_EQ(HeaderOrder(), original);
    EXPECT_EQ(Body().SortColumn(), nullptr);
  }
}

TEST_F(ColumnHeaderTest, DropPastTheEndsGoesToTheEnds) {
  Build(FourRows());
  Key(VK_RIGHT);  // scrolled by 10 so that x 0 in the client is content x 10
  const POINT from = ButtonCentre(kTotal);
  HeaderMouse(WM_LBUTTONDOWN, from.x, from.y);
  HeaderMouse(WM_MOUSEMOVE, from.x + 10, from.y);
  HeaderMouse(WM_LBUTTONUP, 1000, from.y);  // right of every button
  EXPECT_EQ(HeaderOrder(), (std::vector<int>{0, 1, 3, 4, 5, 6, 2}));

  // Asked directly, without a drag: left of the buttons the answer is the first button with its
  // "after" flag off, meaning in front of it.
  const CColumnHeadCtrl::DropPosition beforeAll = Header().DropPositionAt(-5);
  EXPECT_EQ(beforeAll.target, Header().ButtonAt(0));
  EXPECT_FALSE(beforeAll.after);
}

}  // namespace
