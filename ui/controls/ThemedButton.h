#pragma once
#include <string>

#include "ui/controls/window/Wnd.h"

// A push button with the settings the pages use: a theme number, a font, a
// tooltip, an optional picture, and a hot state (pointer over it) kept by
// tracking the mouse. Buttons that paint their own face are owner-drawn and
// get their WM_DRAWITEM back from the parent.
class CThemedButton : public CWnd {
 public:
  ~CThemedButton() override;

  bool Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetTheme(int theme) { m_theme = theme; }
  int GetTheme() const { return m_theme; }
  void SetTooltipText(const wchar_t* text);
  const std::wstring& GetTooltipText() const { return m_tooltipText; }
  // The button shows the bitmap at its own size, centred; not owned.
  void SetBitmap(HBITMAP bitmap) { m_bitmap = bitmap; }
  bool IsHot() const { return m_hot; }

 protected:
  // Owner-drawn buttons answer true; their face comes from DrawItem.
  virtual bool PaintsOwnFace() const { return false; }
  // The colour the button reports as its background.
  virtual COLORREF GetButtonBackColor() const { return ::GetSysColor(COLOR_BTNFACE); }

  void OnMouseMove(UINT flags, POINT pt) override;
  void OnMouseLeave() override;
  void OnDestroy() override;
  void DrawItem(DRAWITEMSTRUCT* item) override;
  // Draws caption or picture centred in `rect`, in the button's font.
  void DrawContent(HDC dc, const RECT& rect, bool pressed) const;

  HBITMAP m_bitmap = nullptr;

 private:
  int m_theme = 0;
  bool m_hot = false;
  HWND m_tooltip = nullptr;
  std::wstring m_tooltipText;
};
