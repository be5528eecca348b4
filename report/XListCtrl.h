#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "report/SubclassedControl.h"
#include "report/XHeaderCtrl.h"

// A report-view list whose cells can carry a check box (state -1 none, 0, 1).
// Clicking a box flips it and sends "WM_XLISTCTRL_CHECKBOX_CLICKED" (wParam
// row, lParam column) to the parent; the column's header image follows
// (checked when every row's box is checked). Clicking a header that shows a
// check image checks or unchecks the whole column.
class CXListCtrl : public CSubclassedControl {
public:
    int InsertColumn(int column, const std::wstring& title, int format, int width);
    int InsertItem(int row, const std::wstring& text);
    bool SetItemText(int row, int column, const std::wstring& text);
    int GetItemCount() const;

    bool SetCheckbox(int row, int column, int state);
    int GetCheckbox(int row, int column) const;  // -1 when the cell has none

    CXHeaderCtrl& Header() { return header_; }
    // Sets the column's header image to checked or unchecked from its rows.
    void UpdateHeaderCheck(int column);

    // The cell's rectangle and the box inside it, in client coordinates.
    bool GetCellRect(int row, int column, RECT& cell) const;
    static RECT CheckboxRect(const RECT& cell);

    bool OnReflectedNotify(NMHDR* header, LRESULT& result) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnAttached() override;

private:
    void OnClick(POINT point);
    void OnHeaderClick(int column);
    void PaintEmptyText();
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);
    void DrawCheckCell(HDC dc, int row, int column, bool selected);

    CXHeaderCtrl header_;
    std::vector<std::vector<int>> checks_;  // [row][column]
    int columnCount_ = 0;
};
