#pragma once
#include <string>

#include "ui/controls/window/Wnd.h"

// An underlined text link. A click opens its web address, or, when it has
// none, sends its command id to the parent as a WM_COMMAND.
class CHyperLink : public CWnd {
 public:
  CHyperLink() = default;

  bool Create(const wchar_t* text, CWnd* parent, UINT commandId);
  void SetAddress(const std::wstring& address) { m_address = address; }
  void SetLinkFont(HFONT font) { m_font = font; }  // not owned
  void SetColours(COLORREF link, COLORREF visited, COLORREF hover, COLORREF background);
  // Resizes the window to the text in the link's font, keeping its position.
  void SizeToContent();
  // The size of the text in the link's font.
  SIZE TextSize() const;
  // What a click does; the mouse handlers call it.
  void Follow();

  std::wstring m_text;
  std::wstring m_address;
  HFONT m_font = nullptr;
  COLORREF m_linkColour = RGB(0, 0, 238);
  COLORREF m_visitedColour = RGB(85, 26, 139);
  COLORREF m_hoverColour = RGB(255, 0, 0);
  COLORREF m_background = RGB(255, 255, 255);
  bool m_visited = false;
  bool m_hot = false;
  bool m_pressed = false;  // the left button went down on the link

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC) override { return TRUE; }
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnMouseLeave() override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  // The second press of a double click follows nothing: the first did.
  void OnLButtonDblClk(UINT, POINT) override {}
  void OnCaptureChanged(HWND newCapture) override;
  BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message) override;
};
