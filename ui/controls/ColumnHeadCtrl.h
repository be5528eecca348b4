#pragma once
#include <vector>

#include "ui/controls/CtrlContainer.h"

class CColHeadBtn;
class CDiskListCtrlInner;
struct ListColumn;

// The column header along the top of the volume list: one button per column,
// dividers to resize, a menu to hide and show columns, drag to reorder. It
// scrolls horizontally with the list body.
class CColumnHeadCtrl : public CCtrlContainer {
 public:
  static const int kHeight = 24;
  static const int kDividerReach = 8;

  // Where a dragged button would land.
  struct DropPosition {
    CColHeadBtn* target;
    bool after;
  };
  // Shows the column menu at a screen point and returns the chosen item id
  // (0 for none). Tests replace it; null puts the real menu back.
  using MenuTracker = int (*)(HMENU menu, POINT screen, HWND owner);
  static void SetMenuTracker(MenuTracker tracker);

  ~CColumnHeadCtrl() override;

  bool Create(CWnd* parent, int width, CDiskListCtrlInner* body, Gdiplus::Font* font);
  CColHeadBtn* AddColumnButton(ListColumn* column);
  CColHeadBtn* FindButton(int columnId) const;
  CColHeadBtn* ButtonAt(size_t index) const;
  size_t ButtonCount() const { return m_controls.size(); }
  // Places the visible buttons side by side; returns their total width.
  int Layout();
  // The button whose right divider is under a content point, or null.
  CColHeadBtn* DividerAt(POINT content) const;
  DropPosition DropPositionAt(int x) const;
  // Moves a dragged button to the drop slot for x (unless that is its own).
  void MoveButton(CColHeadBtn* button, int x);
  void ShowDropMarker(const RECT& marker);
  void EraseDropMarker();
  // Moves the painted contents sideways after the body scrolled.
  void ScrollContents(int dx);
  int ScrollX() const;
  CDiskListCtrlInner* Body() const { return m_body; }
  Gdiplus::Font* Font() const { return m_font; }

  CDiskListCtrlInner* m_body = nullptr;
  Gdiplus::Font* m_font = nullptr;
  int m_resizeGrab = 0;
  CColHeadBtn* m_resizing = nullptr;
  RECT m_dropMarker = {};

 protected:
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnCaptureChanged(HWND newCapture) override;
  void OnRButtonUp(UINT flags, POINT pt) override;
  void OnMouseLeave() override;
  BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC) override { return TRUE; }

 private:
  POINT ToContent(POINT client) const;
  void ResizeTo(int pointerX);
  // Ends a divider drag at the width reached: lays out and repaints.
  void EndResize();
  void ShowColumnMenu(POINT client);
};
