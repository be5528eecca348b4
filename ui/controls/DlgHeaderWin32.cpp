/*
 * Paints a page's title band through a buffer, from back to front: gradient, bottom line, then
 * both texts. Create makes the fonts before the window, so they are ready for the first paint.
 */
#include "ui/controls/DlgHeader.h"

#include "ui/controls/ChromeDrawing.h"
#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"
#include "ui/controls/window/Gradient.h"

CDlgHeader::~CDlgHeader() {
  // The window goes first, so no paint can use a deleted font.
  DestroyWindow();
  if (m_titleFont) ::DeleteObject(m_titleFont);
  if (m_descriptionFont) ::DeleteObject(m_descriptionFont);
}

bool CDlgHeader::Create(const wchar_t* title, const wchar_t* description, CWnd* page) {
  // Both texts must be non-null, as std::wstring cannot be assigned from a null pointer.
  m_title = title;
  m_description = description;
  m_titleFont = CreateTahomaFont(16, 400);
  m_descriptionFont = CreateTahomaFont(13, 400);
  const RECT pageClient = page->GetClientRect();
  const RECT band = {0, 0, pageClient.right, kHeight};
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, band, page->m_hWnd, 0);
}

void CDlgHeader::OnPaint() {
  PaintDC paint(m_hWnd);
  CBufferDC buffer(paint);
  HDC dc = buffer.Dc();
  const RECT client = GetClientRect();
  FillVerticalGradient(dc, client, m_gradientTop, m_gradientBottom);
  // In a band 50 pixels high this is the row at y 49.
  const RECT bottomLine = {client.left, client.bottom - 1, client.right, client.bottom};
  FillSolid(dc, bottomLine, RGB(182, 186, 191));

  ::SetBkMode(dc, TRANSPARENT);
  // DT_NOPREFIX keeps an ampersand in the text as it is.
  const UINT oneLine = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX;
  {
    SelectGuard font(dc, m_titleFont);
    ::SetTextColor(dc, RGB(32, 36, 40));
    RECT text = {55, 8, client.right, client.bottom};
    ::DrawTextW(dc, m_title.c_str(), -1, &text, oneLine);
  }
  {
    SelectGuard font(dc, m_descriptionFont);
    ::SetTextColor(dc, RGB(120, 130, 140));
    RECT text = {115, 28, client.right, client.bottom};
    ::DrawTextW(dc, m_description.c_str(), -1, &text, oneLine);
  }
}
