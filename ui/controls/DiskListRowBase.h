#pragma once
#include "ui/controls/window/GdiplusSession.h"

class CDiskListCtrlInner;

// A row made for one paint or one mouse event: its band, its model row and
// what it does with the mouse.
class CDiskListRowBase {
 public:
  CDiskListRowBase(int top, int height, int row, CDiskListCtrlInner* body)
      : m_top(top), m_height(height), m_row(row), m_body(body) {}
  CDiskListRowBase(const CDiskListRowBase&) = delete;
  CDiskListRowBase& operator=(const CDiskListRowBase&) = delete;

  virtual ~CDiskListRowBase() = default;
  // Dispatches one mouse message; true when the row handled it.
  virtual bool HandleMouseMessage(UINT msg, WPARAM wp, LPARAM lp);
  virtual bool OnMouseMove(POINT content);
  virtual bool OnLButtonUp(POINT content);
  virtual bool OnLButtonDown(POINT content);
  virtual bool OnRButtonDown(POINT content);
  virtual bool OnSetCursor(POINT content);
  virtual bool OnLButtonDblClk(POINT content);
  // Draws the selection band of a selected row (content coordinates).
  virtual void Draw(Gdiplus::Graphics& graphics, const RECT& clip);

  int m_top;
  int m_height;
  int m_row;
  CDiskListCtrlInner* m_body;
};
