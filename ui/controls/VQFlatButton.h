/*
 * Holds the gradient colours and declares that the button paints its own face, which makes
 * CThemedButton::Create add the owner-draw style and makes hover changes repaint it.
 */
#pragma once
#include "ui/controls/HoverBtn.h"

// A flat button whose face is a vertical two-colour gradient.
class CVQFlatButton : public CHoverBtn {
 public:
  CVQFlatButton() = default;
  void SetFaceColors(COLORREF top, COLORREF bottom) {
    m_faceTop = top;
    m_faceBottom = bottom;
  }
  COLORREF GetFaceTop() const { return m_faceTop; }
  COLORREF GetFaceBottom() const { return m_faceBottom; }

 protected:
  bool PaintsOwnFace() const override { return true; }
  // A single colour has to stand for the gradient; the top one is reported.
  COLORREF GetButtonBackColor() const override { return m_faceTop; }
  void DrawItem(DRAWITEMSTRUCT* item) override;

 private:
  COLORREF m_faceTop = RGB(245, 246, 248);
  COLORREF m_faceBottom = RGB(231, 234, 239);
};
