#pragma once
#include <string>

#include "ui/controls/window/Wnd.h"

// The title band across the top of a page: a title and a description over
// a soft vertical gradient.
class CDlgHeader : public CWnd {
 public:
  static const int kHeight = 50;

  CDlgHeader() = default;
  ~CDlgHeader() override;

  bool Create(const wchar_t* title, const wchar_t* description, CWnd* page);

  COLORREF m_gradientTop = RGB(171, 190, 211);
  COLORREF m_gradientBottom = RGB(235, 240, 244);
  HFONT m_titleFont = nullptr;
  HFONT m_descriptionFont = nullptr;
  std::wstring m_title;
  std::wstring m_description;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC) override { return TRUE; }
};
