#pragma once
#include <vector>

#include "ui/controls/Ctrl.h"
#include "ui/controls/window/Wnd.h"

// A window that hosts windowless controls and routes mouse input, capture,
// hover and painting to them. The controls are owned; their order is both
// the drawing and the hit-testing order.
class CCtrlContainer : public CWnd {
 public:
  CCtrlContainer();
  ~CCtrlContainer() override;

  // Appends a control; the container deletes it.
  void AddControl(CCtrl* control);
  // The first visible control containing the point, or null.
  CCtrl* ControlAt(POINT pt) const;

  virtual void DrawControls(Gdiplus::Graphics& graphics, const RECT& rect);
  virtual void PaintControls(HDC dc);
  virtual RECT MapClientRect(const RECT& rect);
  virtual RECT MapPaintRect(const RECT& rect);

  struct MouseState {
    CCtrl* hot;       // under the mouse
    CCtrl* captured;  // pressed while the mouse is captured
    std::vector<CCtrl*>& controls;
  };

  std::vector<CCtrl*> m_controls;
  MouseState m_state;
  bool m_captured = false;
  bool m_trackingLeave = false;

 protected:
  // Routing, with points in content coordinates.
  void RouteMouseMove(UINT flags, POINT pt);
  void RouteLButtonDown(POINT pt);
  void RouteButtonEvent(bool down, POINT pt);
  void RouteLButtonUp(POINT pt);
  void RouteMouseLeave();

  void OnMouseMove(UINT flags, POINT pt) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  // The class takes double clicks (for the controls that want them); the
  // second press of a quick pair is still a press.
  void OnLButtonDblClk(UINT flags, POINT pt) override { OnLButtonDown(flags, pt); }
  void OnCaptureChanged(HWND newCapture) override;
  void OnMouseLeave() override;
  void OnPaint() override;
};
