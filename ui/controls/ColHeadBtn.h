#pragma once
#include <windows.h>
#include <commctrl.h>

#include "ui/controls/Ctrl.h"

struct ListColumn;
class CColumnHeadCtrl;

// One column's button in the column header: click to sort, drag to move the
// column.
class CColHeadBtn : public CCtrl {
 public:
  explicit CColHeadBtn(ListColumn* column) : m_column(column) {}
  ~CColHeadBtn() override;

  void OnMouseMove(UINT flags, int x, int y) override;
  void Draw(Gdiplus::Graphics& graphics) override;
  void OnLButton(int x, int y, bool down) override;
  void OnClick() override;

  int Width() const { return m_rect.right - m_rect.left; }

  ListColumn* m_column;
  POINT m_grab = {};  // press point relative to the button's top-left
  bool m_pressed = false;
  bool m_dragging = false;
  HIMAGELIST m_dragImages = nullptr;
  HBITMAP m_snapshot = nullptr;
  bool m_suppressClick = false;
  int m_minWidth = 30;

 private:
  CColumnHeadCtrl* Header() const;
  void BeginDragImage();
  void EndDragImage();
  void Repaint();
};
