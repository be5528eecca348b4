#pragma once
#include <vector>

#include "ui/controls/VQFlatButton.h"
#include "ui/controls/window/Wnd.h"

// The toolbar band under a page's title band; its flat buttons' commands go
// on to the page.
class CVQToolbar : public CWnd {
 public:
  static const int kHeight = 45;
  static const int kShadowRows = 5;

  CVQToolbar() = default;
  ~CVQToolbar() override;

  bool Create(CWnd* page, int x, int y);
  // Adds the " Refresh Volume" button (command ID_REFRESH_VOLUMES).
  CVQFlatButton* AddRefreshButton(const wchar_t* tooltip);

  std::vector<CVQFlatButton*> m_buttons;
  HFONT m_font = nullptr;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC) override { return TRUE; }
};
