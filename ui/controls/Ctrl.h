#pragma once
#include "ui/controls/window/GdiplusSession.h"

class CCtrlContainer;

// A windowless control: a rectangle inside a container window, with
// virtual behaviour and no window of its own.
class CCtrl {
 public:
  CCtrl() = default;
  CCtrl(const CCtrl&) = delete;
  CCtrl& operator=(const CCtrl&) = delete;

  virtual ~CCtrl() = default;
  virtual bool HitTest(POINT pt);
  virtual void OnMouseMove(UINT flags, int x, int y);
  virtual void Draw(Gdiplus::Graphics& graphics);
  virtual void DrawDC(HDC dc);
  virtual void OnMouseEnter(int reserved);
  virtual void OnMouseLeave();
  virtual void OnLButton(int x, int y, bool down);
  virtual void OnClick();

  RECT m_rect = {};  // in the container's content coordinates
  CCtrlContainer* m_container = nullptr;
  bool m_visible = true;
};
