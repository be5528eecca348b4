#pragma once
#include "ui/controls/window/GdiplusSession.h"

struct ListColumn;
class CDiskListCtrlInner;

// One cell made for one paint: the column's value for a row, with the row's
// picture in front of it in column 0.
class CDiskListCell {
 public:
  CDiskListCell(const ListColumn* column, int row, const RECT& rect, CDiskListCtrlInner* body,
                int imageIndex)
      : m_column(column), m_row(row), m_rect(rect), m_body(body), m_imageIndex(imageIndex) {}
  CDiskListCell(const CDiskListCell&) = delete;
  CDiskListCell& operator=(const CDiskListCell&) = delete;

  virtual void Draw(Gdiplus::Graphics& graphics);
  virtual bool OnMouseMove(POINT content);
  virtual bool OnLButtonUp(POINT content);
  virtual bool OnLButtonDown(POINT content);
  virtual bool OnRButtonDown(POINT content);
  // The index of an active part under the point, -1 for none.
  virtual int HotRectAt(POINT content);
  virtual ~CDiskListCell() = default;

  const ListColumn* m_column;
  int m_row;
  RECT m_rect;  // content coordinates
  CDiskListCtrlInner* m_body;
  int m_imageIndex;  // -1: no picture
};
