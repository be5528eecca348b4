/*
 * Draws the toolbar band with its shadow, lays buttons out from left to right, and forwards their
 * clicks to the page. Create must come before AddRefreshButton, which measures with the font and
 * the window made there. The toolbar owns both the buttons and the font.
 */
#include "ui/controls/VQToolbar.h"

#include <cwchar>

#include "ui/controls/ChromeDrawing.h"
#include "ui/controls/CommandIds.h"
#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"
#include "ui/controls/window/Gradient.h"

CVQToolbar::~CVQToolbar() {
  // The windows go first, while the button objects and the font they use still exist.
  DestroyWindow();
  for (CVQFlatButton* button : m_buttons) delete button;
  if (m_font) ::DeleteObject(m_font);
}

bool CVQToolbar::Create(CWnd* page, int x, int y) {
  m_font = CreateTahomaFont(11, 400);
  const RECT pageClient = page->GetClientRect();
  // The band is as wide as the page's client area, whose left edge is always 0.
  const RECT band = {x, y, x + pageClient.right, y + kHeight};
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, band, page->m_hWnd, 0);
}

CVQFlatButton* CVQToolbar::AddRefreshButton(const wchar_t* tooltip) {
  static const wchar_t kCaption[] = L" Refresh Volume";
  int left = 10;
  // Starts after a 10-pixel margin and skips each existing button plus a 6-pixel gap: two buttons
  // 100 wide put the next one at 222.
  for (CVQFlatButton* button : m_buttons) left += button->GetClientRect().right + 6;

  SIZE text = {};
  {
    WindowDC dc(m_hWnd);
    SelectGuard font(dc, m_font);
    ::GetTextExtentPoint32W(dc, kCaption, static_cast<int>(wcslen(kCaption)), &text);
  }
  // Centres the 32-pixel button in the band above the shadow: at height 45 that is (45 - 5) / 2 -
  // 16 = 4, so it spans rows 4 to 36.
  const int top = (GetClientRect().bottom - kShadowRows) / 2 - 16;
  const RECT rect = {left, top, left + text.cx + 36, top + 32};

  auto* button = new CVQFlatButton();
  button->Create(kCaption, WS_CHILD | WS_VISIBLE, rect, this, ID_REFRESH_VOLUMES);
  button->SetTheme(6);
  button->SetFont(m_font);
  // Has to follow Create, because without a window the text would only be stored.
  button->SetTooltipText(tooltip);
  m_buttons.push_back(button);
  return button;
}

// Buttons report to their parent, which is this window, so clicks are passed on with their
// parameters unchanged and the page can tell them apart by command id.
LRESULT CVQToolbar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // A button click (notification code 0) belongs to the page.
  if (msg == WM_COMMAND && (wp >> 16) == 0) return ::SendMessageW(GetOwner(), WM_COMMAND, wp, lp);
  return CWnd::WindowProc(msg, wp, lp);
}

void CVQToolbar::OnPaint() {
  static const COLORREF kShadow[kShadowRows] = {RGB(139, 144, 151), RGB(198, 201, 205),
                                                RGB(212, 216, 220), RGB(223, 227, 231),
                                                RGB(231, 235, 239)};
  PaintDC paint(m_hWnd);
  CBufferDC buffer(paint);
  HDC dc = buffer.Dc();
  const RECT client = GetClientRect();
  const RECT band = {client.left, client.top, client.right, client.bottom - kShadowRows};
  FillVerticalGradient(dc, band, RGB(248, 249, 250), RGB(229, 233, 238));
  for (int row = 0; row < kShadowRows; ++row) {
    // One-pixel strips, darkest at the top: at height 45 the gradient fills rows 0 to 39 and the
    // shadow rows 40 to 44.
    const RECT line = {client.left, band.bottom + row, client.right, band.bottom + row + 1};
    FillSolid(dc, line, kShadow[row]);
  }
}
