/*
 * Builds a list with seven columns inside a recording page and drives it with synthetic mouse and
 * key messages. A test calls Build first, because the input helpers and the order readers all work
 * on the body and header windows it creates. Input is sent, not posted, so ShownOrder,
 * HeaderOrder, Scroll or the page's records can be read as soon as a helper returns.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/UiTestSupport.h"
#include "ui/controls/ColHeadBtn.h"
#include "ui/controls/FSListCtrl.h"

// A page (recording what the list tells it) holding a list of the test
// columns over a model.
class ListFixture : public ::testing::Test {
 protected:
  static std::vector<TestRow> FourRows() {
    // Ties on purpose: sizes 100, file-system codes 4, numbers 5, times 100,
    // custom values 1.
    return {
        {L"b", L"NTFS", 100, 4, 5, 1000000000, 2},
        {L"B", L"FAT32", 50, 1, 5, 100, 1},
        {L"a", L"NTFS", 100, 4, -3, 0, 3},
        {L"C", L"FAT16", 20, 2, 7, 100, 1},
    };
  }
  // Size, number and custom value rise with the index: row 3 is "Volume 3" with 1003, 3 and 3. The
  // file-system code and time are the same in each row, so those columns hold nothing but ties.
  static std::vector<TestRow> ManyRows(int count) {
    std::vector<TestRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back({L"Volume " + std::to_wstring(i), L"NTFS", 1000 + i, 1, i, 0, i});
    return rows;
  }

  // The body's client area is 110 pixels high: five and a half rows.
  void Build(std::vector<TestRow> rows) {
    // The columns add up to 550 pixels in a list 400 wide, so room is left for a horizontal scroll
    // bar, whose height depends on the system.
    const int listHeight = 24 + ::GetSystemMetrics(SM_CYHSCROLL) + 110;
    m_model = std::make_unique<TestModel>(std::move(rows));
    ASSERT_TRUE(m_page.Create(TestHostWindow(), RECT{0, 0, 800, 600}));
    ASSERT_TRUE(m_list.Create(&m_page, RECT{10, 10, 10 + 400, 10 + listHeight}, m_model.get()));
    const struct { const wchar_t* title; int type; int width; } kColumns[kColumnCount] = {
        {L"Volume", ColumnText, 120},   {L"File System", ColumnText, 80}, {L"Total Size", ColumnSize, 80},
        {L"FS", ColumnFileSystem, 50},  {L"Number", ColumnNumber, 50},    {L"Time", ColumnTime, 120},
        {L"Custom", ColumnCustom, 50},
    };
    // The array follows the order of TestColumn, because the tests index m_columns with those
    // values.
    for (const auto& column : kColumns) m_list.InsertColumn(column.title, column.type, column.width);
    Body().m_columns[kCustom]->formatter = &m_formatter;
    // Messages queued during creation are dispatched before the records are cleared, so a test
    // sees only what its own actions cause.
    PumpMessages();
    m_page.Clear();
  }

  CDiskListCtrlInner& Body() { return m_list.Body(); }
  CColumnHeadCtrl& Header() { return m_list.Header(); }
  HWND BodyHwnd() { return Body().m_hWnd; }
  HWND HeaderHwnd() { return Header().m_hWnd; }
  int RowHeight() { return Body().RowHeight(); }

  // Mouse messages in the body's client coordinates.
  void Click(UINT down, UINT up, int x, int y) {
    ::SendMessageW(BodyHwnd(), down, MK_LBUTTON, PointParam(x, y));
    // Passing 0 for up sends the press alone and leaves the button held.
    if (up) ::SendMessageW(BodyHwnd(), up, 0, PointParam(x, y));
  }
  void ClickDisplayRow(int position) {
    // Aims 3 pixels below the row's top edge. With rows 20 high and 30 pixels scrolled, position 2
    // gives 40 - 30 + 3 = 13.
    Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 20, position * RowHeight() - Body().ScrollY() + 3);
  }
  void Key(UINT key) { ::SendMessageW(BodyHwnd(), WM_KEYDOWN, key, 1); }

  // A header button's centre, in the header's client coordinates.
  POINT ButtonCentre(int columnId) {
    // Button rectangles ignore scrolling: one from 120 to 200 has its centre at 160, which is 110
    // on screen after scrolling by 50.
    const RECT& rc = Header().FindButton(columnId)->m_rect;
    return POINT{(rc.left + rc.right) / 2 - Body().ScrollX(), (rc.top + rc.bottom) / 2};
  }
  void HeaderMouse(UINT msg, int x, int y) {
    ::SendMessageW(HeaderHwnd(), msg, msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                   PointParam(x, y));
  }
  void ClickHeader(int columnId) {
    // Taken once, so press and release hit the same point even if the press changes the header.
    const POINT at = ButtonCentre(columnId);
    HeaderMouse(WM_LBUTTONDOWN, at.x, at.y);
    HeaderMouse(WM_LBUTTONUP, at.x, at.y);
  }
  // Column ids in header order.
  std::vector<int> HeaderOrder() {
    std::vector<int> ids;
    for (size_t i = 0; i < Header().ButtonCount(); ++i) ids.push_back(Header().ButtonAt(i)->m_column->id);
    return ids;
  }
  // Model rows from top to bottom: {3, 1, 2, 0} means that model row 3 is displayed first.
  std::vector<int> ShownOrder() {
    std::vector<int> rows;
    for (int p = 0; p < Body().RowCount(); ++p) rows.push_back(Body().RowAtDisplay(p));
    return rows;
  }
  SCROLLINFO Scroll(int bar) {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ::GetScrollInfo(BodyHwnd(), bar, &info);
    return info;
  }

  // The windows must go here: members are destroyed in reverse order, so the formatter and the
  // model disappear before the list that uses them.
  void TearDown() override {
    m_list.DestroyWindow();
    m_page.DestroyWindow();
  }

  RecorderWnd m_page;
  CFSListCtrl m_list;
  std::unique_ptr<TestModel> m_model;
  NumberFormatter m_formatter;
};
