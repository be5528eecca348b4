/*
 * Tries Tahoma by name first, then through a GDI font, then the generic sans-serif face. The
 * caller owns the returned font and, if it asked for one, the family.
 */
#include "ui/controls/ListFonts.h"

#include "ui/controls/ChromeDrawing.h"

namespace {
const float kListFontPixels = 11.0f;
}

Gdiplus::Font* CreateListFont(bool bold, Gdiplus::FontFamily** family) {
  const int style = bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
  auto* tahoma = new Gdiplus::FontFamily(L"Tahoma");
  if (tahoma->GetLastStatus() == Gdiplus::Ok) {
    auto* font = new Gdiplus::Font(tahoma, kListFontPixels, style, Gdiplus::UnitPixel);
    if (font->GetLastStatus() == Gdiplus::Ok) {
      // On success the family passes to the caller or is deleted here, so each path disposes of it
      // once.
      if (family) *family = tahoma; else delete tahoma;
      return font;
    }
    delete font;
  }
  delete tahoma;

  HDC screen = ::GetDC(nullptr);
  HFONT gdiFont = CreateTahomaFont(static_cast<int>(kListFontPixels), bold ? 700 : 400);
  auto* font = new Gdiplus::Font(screen, gdiFont);
  ::DeleteObject(gdiFont);
  ::ReleaseDC(nullptr, screen);
  // GDI+ constructors report failure through the status, so a failed object still has to be
  // deleted.
  if (font->GetLastStatus() != Gdiplus::Ok) {
    delete font;
    font = new Gdiplus::Font(Gdiplus::FontFamily::GenericSansSerif(), kListFontPixels, style,
                             Gdiplus::UnitPixel);
  }
  if (family) {
    *family = new Gdiplus::FontFamily();
    // Read back from the font, since either fallback may have ended on another face.
    font->GetFamily(*family);
  }
  return font;
}
