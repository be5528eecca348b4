#pragma once
#include <vector>

#include "ui/controls/ColumnHeadCtrl.h"
#include "ui/controls/ListColumn.h"
#include "ui/controls/window/GdiplusSession.h"
#include "ui/controls/window/Wnd.h"

class IListModel;

// The list body: paints the rows of a virtual list from its model, and
// handles mouse, keyboard, wheel, scroll bars, sorting and the selection.
class CDiskListCtrlInner : public CWnd {
 public:
  static const int kHorizontalStep = 10;
  static const int kLineStep = 10;

  CDiskListCtrlInner() = default;
  ~CDiskListCtrlInner() override;

  // Made by the outer control: the body below the header band, the fonts,
  // the header, the picture strip.
  bool Create(CWnd* outer, IListModel* model);
  void UseTallRows();
  int InsertColumn(const wchar_t* title, int type, int width);
  int GetSelectedRow() const { return m_selectedRow; }
  void SetModel(IListModel* model);
  void SelectRow(int row);
  void SortByColumn(ListColumn* column, bool ascending);

  // For the header and the rows.
  int ScrollX() const;
  int ScrollY() const;
  ListColumn* SortColumn() const { return m_sortColumn; }
  bool IsAscending() const { return m_ascending; }
  IListModel* Model() const { return m_model; }
  int RowHeight() const { return m_rowHeight; }
  Gdiplus::Font* RegularFont() const { return m_regularFont; }
  Gdiplus::Bitmap* ImageStrip() const { return m_imageStrip; }
  CColumnHeadCtrl& Header() { return m_header; }
  const std::vector<int>& DisplayOrder() const { return m_displayOrder; }
  // The model row shown at a display position, and back (-1: not shown).
  int RowAtDisplay(int position) const;
  int DisplayPositionOf(int row) const;
  int RowCount() const;
  // Sets the horizontal range to a content width (header's total).
  void SetHorizontalRange(int contentWidth);
  // While a column divider is dragged: moves what lies right of the old edge
  // by delta, keeping the selection band whole, and repaints the column.
  void ShiftForColumnResize(int oldEdge, int delta, int columnLeft, int newEdge);
  void SetVerticalPosition(int position);
  void SetHorizontalPosition(int position);
  // Right click: the row becomes the selection without scrolling or notice.
  void MarkSelected(int row);
  // Notifications to the owner of the outer control, and to its parent.
  LRESULT NotifyOwner(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT NotifyParent(UINT msg, WPARAM wp, LPARAM lp);
  int ControlId() const;
  HWND OuterWindow() const { return m_outer ? m_outer->m_hWnd : nullptr; }
  bool HasFocus() const { return ::GetFocus() == m_hWnd; }

  IListModel* m_model = nullptr;
  std::vector<ListColumn*> m_columns;
  Gdiplus::FontFamily* m_fontFamily = nullptr;
  Gdiplus::Font* m_regularFont = nullptr;
  Gdiplus::Font* m_boldFont = nullptr;
  CColumnHeadCtrl m_header;
  Gdiplus::Bitmap* m_imageStrip = nullptr;
  int m_selectedRow = -1;
  bool m_ascending = false;
  ListColumn* m_sortColumn = nullptr;
  std::vector<int> m_displayOrder;
  int m_rowHeight = 20;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  BOOL OnMouseWheel(UINT flags, short delta, POINT pt) override;
  void OnVScroll(UINT code, UINT pos) override;
  void OnHScroll(UINT code, UINT pos) override;
  void OnSetFocus(HWND oldFocus) override;
  void OnKillFocus(HWND newFocus) override;
  void OnShowWindow(BOOL show, UINT status) override;

 private:
  void MakeFonts();
  void UpdateVerticalRange();
  int ContentHeight() const;
  int MaxVerticalPosition() const;
  int MaxHorizontalPosition() const;
  // Repaints one display position's band across the client width.
  void InvalidateRowBand(int row);
  void ScrollIntoView(int row);
  bool RouteToRow(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

  CWnd* m_outer = nullptr;
  int m_contentWidth = 0;
};
