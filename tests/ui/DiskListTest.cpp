// The list body through messages: selection, keys, mouse, scrolling, model
// changes and every notification with its parameters.
#include "tests/ui/ListFixture.h"
#include "ui/controls/DiskListNotify.h"

namespace {

using DiskListTest = ListFixture;

// Positions on screen and model rows differ once the list is sorted; the notification must carry
// the model row.
TEST_F(DiskListTest, ClickSelectsAndNotifiesOnce) {
  Build(FourRows());
  ClickHeader(kTotal);  // display order 3, 1, 2, 0
  ClickDisplayRow(2);
  EXPECT_EQ(m_list.GetSelectedRow(), 2);
  auto changes = m_page.Of(WM_DISKLIST_SELCHANGE);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].wp, 0u) << "the list's control id";
  EXPECT_EQ(changes[0].lp, 2) << "model row index";

  ClickDisplayRow(2);
  EXPECT_EQ(m_page.Of(WM_DISKLIST_SELCHANGE).size(), 1u) << "same row again: no notification";

  // Below the last row: nothing changes.
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 20, 4 * RowHeight() + 5);
  EXPECT_EQ(m_list.GetSelectedRow(), 2);
  EXPECT_EQ(m_page.Of(WM_DISKLIST_SELCHANGE).size(), 1u);
}

// No column is sorted here, so display positions and model rows are the same.
TEST_F(DiskListTest, DoubleClickAndRightClickNotifications) {
  Build(FourRows());
  Click(WM_LBUTTONDBLCLK, 0, 20, 1 * RowHeight() + 4);
  auto doubles = m_page.Of(WM_DISKLIST_DBLCLK);
  ASSERT_EQ(doubles.size(), 1u);
  EXPECT_EQ(doubles[0].wp, 1u) << "control id 0 in the high word, 1 in the low word";
  EXPECT_EQ(doubles[0].lp, 1);

  Click(WM_RBUTTONDOWN, 0, 20, 3 * RowHeight() + 4);
  auto rights = m_page.Of(WM_DISKLIST_RCLICK);
  ASSERT_EQ(rights.size(), 1u);
  EXPECT_EQ(rights[0].wp, 0u);
  EXPECT_EQ(rights[0].lp, 3);
  EXPECT_EQ(m_list.GetSelectedRow(), 3);
  EXPECT_TRUE(m_page.Of(WM_DISKLIST_SELCHANGE).empty()) << "a right click selects silently";
}

// With a client of 200 pixels and rows of 48, for example, row 4 covers 192 to 240 and is cut off
// at the bottom. A left click would scroll by 5 * 48 - 200 = 40 pixels to show it whole; a right
// click leaves the view alone.
TEST_F(DiskListTest, RightClickDoesNotScrollButLeftClickDoes) {
  Build(ManyRows(20));
  const int clientHeight = Body().GetClientRect().bottom;
  const int partlyShown = clientHeight / RowHeight();  // its band crosses the bottom edge
  ASSERT_LT(partlyShown * RowHeight(), clientHeight);
  ASSERT_GT((partlyShown + 1) * RowHeight(), clientHeight);

  Click(WM_RBUTTONDOWN, 0, 20, partlyShown * RowHeight() + 2);
  EXPECT_EQ(m_list.GetSelectedRow(), partlyShown);
  EXPECT_EQ(Body().ScrollY(), 0);

  // The right click has already selected the cut-off row, and clicking a selected row again
  // notifies nobody, so another row is selected in between.
  ClickDisplayRow(partlyShown - 1);
  ClickDisplayRow(partlyShown);
  EXPECT_EQ(Body().ScrollY(), (partlyShown + 1) * RowHeight() - clientHeight) << "just into view";
  // Two left clicks that changed the row; the right click adds nothing.
  EXPECT_EQ(m_page.Of(WM_DISKLIST_SELCHANGE).size(), 2u);
}

TEST_F(DiskListTest, ArrowKeysFollowTheDisplayOrder) {
  Build(FourRows());
  ClickHeader(kName);  // display order 1, 3, 2, 0
  Key(VK_UP);
  EXPECT_EQ(m_list.GetSelectedRow(), -1) << "Up with no selection does nothing";
  Key(VK_DOWN);
  EXPECT_EQ(m_list.GetSelectedRow(), 1) << "Down with no selection takes display position 0";
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(m_list.GetSelectedRow(), 0);
  Key(VK_DOWN);
  EXPECT_EQ(m_list.GetSelectedRow(), 0) << "past the end";
  Key(VK_UP);
  EXPECT_EQ(m_list.GetSelectedRow(), 2);
  std::vector<LPARAM> notified;
  // The keys that changed nothing, the first Up and the last Down, must leave no entry here.
  for (const auto& r : m_page.Of(WM_DISKLIST_SELCHANGE)) notified.push_back(r.lp);
  EXPECT_EQ(notified, (std::vector<LPARAM>{1, 3, 2, 0, 2}));
}

// With an owner set, the notices split: selection changes and right clicks go to the owner, Enter
// and Backspace still go to the parent. Backspace needs no selection, Enter does.
TEST_F(DiskListTest, EnterAndBackspaceGoToTheParent) {
  Build(FourRows());
  RecorderWnd owner;
  ASSERT_TRUE(owner.Create(TestHostWindow(), RECT{0, 0, 10, 10}));
  m_list.SetOwner(owner.m_hWnd);

  Key(VK_RETURN);
  EXPECT_TRUE(m_page.Of(WM_DISKLIST_RETURN).empty()) << "no selection, no Enter notice";
  Key(VK_BACK);
  ASSERT_EQ(m_page.Of(WM_DISKLIST_BACK).size(), 1u);
  EXPECT_EQ(m_page.Of(WM_DISKLIST_BACK)[0].lp, 0);

  Key(VK_DOWN);
  ASSERT_EQ(owner.Of(WM_DISKLIST_SELCHANGE).size(), 1u) << "selection notices go to the owner";
  EXPECT_TRUE(m_page.Of(WM_DISKLIST_SELCHANGE).empty());
  Key(VK_RETURN);
  auto returns = m_page.Of(WM_DISKLIST_RETURN);
  ASSERT_EQ(returns.size(), 1u) << "keyboard notices go to the parent";
  EXPECT_EQ(returns[0].wp, 0u);
  EXPECT_EQ(returns[0].lp, 0);
  EXPECT_TRUE(owner.Of(WM_DISKLIST_RETURN).empty());

  Click(WM_RBUTTONDOWN, 0, 20, 2 * RowHeight() + 1);
  EXPECT_EQ(owner.Of(WM_DISKLIST_RCLICK).size(), 1u);
  // Detached before the recorder window is destroyed, so that the list does not keep a handle to a
  // dead window.
  m_list.SetOwner(nullptr);
  owner.DestroyWindow();
}

// One page is the client height, and the last scroll position is the content height less one page.
// Scrolling, by key or by scroll bar, leaves the selected row as it is.
TEST_F(DiskListTest, PageHomeEndMoveTheViewNotTheSelection) {
  Build(ManyRows(30));
  const int page = Body().GetClientRect().bottom;
  const int content = 30 * RowHeight();
  const SCROLLINFO range = Scroll(SB_VERT);
  EXPECT_EQ(range.nMax + 1, content);
  EXPECT_EQ(static_cast<int>(range.nPage), page);

  ClickDisplayRow(1);
  Key(VK_NEXT);
  EXPECT_EQ(Body().ScrollY(), page);
  EXPECT_EQ(m_list.GetSelectedRow(), 1);
  Key(VK_END);
  EXPECT_EQ(Body().ScrollY(), content - page);
  Key(VK_NEXT);
  EXPECT_EQ(Body().ScrollY(), content - page) << "no further than the end";
  Key(VK_PRIOR);
  // One page back from the end, which holds because 30 rows fill more than two pages.
  EXPECT_EQ(Body().ScrollY(), content - 2 * page);
  Key(VK_HOME);
  EXPECT_EQ(Body().ScrollY(), 0);
  ::SendMessageW(BodyHwnd(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Body().ScrollY(), 10);
  ::SendMessageW(BodyHwnd(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(Body().ScrollY(), content - page);
  EXPECT_EQ(m_list.GetSelectedRow(), 1);
}

// The wheel distance is the signed high word of wParam, so the negative value is cast to WORD to
// keep its bits. Four rows fit without a vertical bar, so the first message moves nothing; fifty
// rows in a small list then do scroll.
TEST_F(DiskListTest, WheelScrollsOnlyWithAVerticalBar) {
  Build(FourRows());
  ::SendMessageW(BodyHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(Body().ScrollY(), 0);
  m_list.DestroyWindow();
  m_page.DestroyWindow();

  CFSListCtrl fresh;
  m_page.Clear();
  TestModel model(ManyRows(50));
  ASSERT_TRUE(m_page.Create(TestHostWindow(), RECT{0, 0, 800, 600}));
  ASSERT_TRUE(fresh.Create(&m_page, RECT{0, 0, 300, 200}, &model));
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  ::SendMessageW(fresh.Body().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  // One notch moves 12 pixels for each line of the system's wheel setting, so 3 lines make 36.
  EXPECT_EQ(fresh.Body().ScrollY(), static_cast<int>(lines) * 12);
  ::SendMessageW(fresh.Body().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(fresh.Body().ScrollY(), 0);
}

TEST_F(DiskListTest, SetModelKeepsTheSortAndClearsTheSelection) {
  Build(FourRows());
  ClickHeader(kTotal);
  ClickHeader(kTotal);  // descending
  ClickDisplayRow(0);
  ASSERT_NE(m_list.GetSelectedRow(), -1);
  m_page.Clear();

  // The totals 7, 70, 7 hold a tie: descending gives row 1 first, then rows 0 and 2 in model order
  // and not reversed.
  auto replacement = std::make_unique<TestModel>(std::vector<TestRow>{
      {L"x", L"", 7, 0, 0, 0, 0}, {L"y", L"", 70, 0, 0, 0, 0}, {L"z", L"", 7, 0, 0, 0, 0}});
  m_list.SetModel(replacement.get());
  // The list must already point to the new model, since this assignment destroys the old one.
  m_model = std::move(replacement);
  EXPECT_EQ(m_list.GetSelectedRow(), -1);
  EXPECT_TRUE(m_page.Of(WM_DISKLIST_SELCHANGE).empty());
  EXPECT_EQ(Body().SortColumn(), Body().m_columns[kTotal]);
  EXPECT_FALSE(Body().IsAscending());
  EXPECT_EQ(ShownOrder(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(Scroll(SB_VERT).nMax + 1, 3 * RowHeight());
}

// Neither keys, clicks nor a direct selection may pick a row that does not exist, and no message
// of any kind reaches the page.
TEST_F(DiskListTest, EmptyModelIgnoresKeysAndClicks) {
  Build({});
  Key(VK_DOWN);
  Key(VK_UP);
  ClickDisplayRow(0);
  Body().SelectRow(0);
  EXPECT_EQ(m_list.GetSelectedRow(), -1);
  EXPECT_TRUE(m_page.m_records.empty());
}

TEST_F(DiskListTest, PaintingReportsEachPictureAndShowsTheSelection) {
  Build(FourRows());
  ASSERT_NE(Body().ImageStrip(), nullptr) << "DiskTypeIcon.png from the resources";
  EXPECT_EQ(Body().ImageStrip()->GetWidth(), 192u);
  EXPECT_EQ(Body().ImageStrip()->GetHeight(), 48u);

  ClickDisplayRow(1);
  // Drops what earlier painting and the click recorded, so the list below comes from the one
  // forced repaint.
  m_page.Clear();
  ::RedrawWindow(BodyHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  std::vector<int> rows;
  for (const auto& r : m_page.Of(WM_NOTIFY)) {
    EXPECT_EQ(r.notify.code, DLN_IMAGEDRAWN);
    EXPECT_EQ(r.notify.hwndFrom, m_list.m_hWnd);
    rows.push_back(r.notifyRow);
  }
  // Each row reports its picture once, from top to bottom.
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3}));

  // The selected row's grey band, away from the text and the picture.
  HDC dc = ::GetDC(BodyHwnd());
  const int bandY = 1 * RowHeight() + RowHeight() / 2;
  // Three pixels inside the right edge of a column, where the sample meets the row's background.
  const int blankX = Body().Header().FindButton(kNumber)->m_rect.right - 3;
  EXPECT_EQ(::GetPixel(dc, blankX, bandY), RGB(0xDD, 0xDD, 0xDD));
  EXPECT_EQ(::GetPixel(dc, blankX, 2 * RowHeight() + RowHeight() / 2), RGB(255, 255, 255));
  ::ReleaseDC(BodyHwnd(), dc);
}

// Pixels of the top edge of the selection band that the dotted outline
// darkened.
int OutlineDots(HWND body, int top, int width) {
  ::RedrawWindow(body, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = ::GetDC(body);
  // 0x22 is 0xDD with its bits inverted, the colour a dot of the outline gives the grey selection
  // band.
  int dots = 0;
  for (int x = 0; x < width; ++x)
    if (::GetPixel(dc, x, top) == RGB(0x22, 0x22, 0x22)) ++dots;
  ::ReleaseDC(body, dc);
  return dots;
}

TEST_F(DiskListTest, FocusOutlineOnlyWhileFocused) {
  Build(FourRows());
  ClickDisplayRow(2);  // takes the focus
  const int width = Body().GetClientRect().right;
  ASSERT_EQ(::GetFocus(), BodyHwnd());
  const int focused = OutlineDots(BodyHwnd(), 2 * RowHeight(), width);
  // A line with every other pixel set would give about half the width, well between the two
  // bounds.
  EXPECT_GT(focused, width / 4) << "a dotted line";
  EXPECT_LT(focused, width) << "dotted, not solid";
  ::SetFocus(m_page.m_hWnd);
  EXPECT_EQ(OutlineDots(BodyHwnd(), 2 * RowHeight(), width), 0);
}

TEST_F(DiskListTest, FocusIsOfferedToThePreTranslationOfItsAncestors) {
  Build(FourRows());
  ::SetFocus(m_page.m_hWnd);
  // Moving the focus to the page may have left entries of its own; after this, the click alone is
  // recorded.
  m_page.m_preTranslatedFocus.clear();
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 20, 2);
  EXPECT_EQ(::GetFocus(), BodyHwnd());
  ASSERT_EQ(m_page.m_preTranslatedFocus.size(), 1u);
  EXPECT_EQ(m_page.m_preTranslatedFocus[0], BodyHwnd());

  ::SetFocus(m_page.m_hWnd);
  ::SetFocus(m_list.m_hWnd);
  EXPECT_EQ(::GetFocus(), BodyHwnd()) << "the outer control hands the focus on";
}

// Each key moves 10 pixels, and the header must follow the body or the titles would stand over the
// wrong columns.
TEST_F(DiskListTest, HorizontalKeysScrollBodyAndHeaderTogether) {
  Build(FourRows());
  const SCROLLINFO range = Scroll(SB_HORZ);
  EXPECT_EQ(range.nMax + 1, 120 + 80 + 80 + 50 + 50 + 120 + 50 + 4) << "last column's right edge plus 4";
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(Body().ScrollX(), 20);
  EXPECT_EQ(Header().ScrollX(), 20);
  Key(VK_LEFT);
  EXPECT_EQ(Body().ScrollX(), 10);
  Key(VK_LEFT);
  // The second of these two finds the view at 0 already and must not push it below.
  Key(VK_LEFT);
  EXPECT_EQ(Body().ScrollX(), 0);
}

}  // namespace
