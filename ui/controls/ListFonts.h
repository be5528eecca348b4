#pragma once
#include "ui/controls/window/GdiplusSession.h"

// The list's 11-pixel Tahoma for GDI+. Where GDI+ cannot find "Tahoma" by
// name (Wine keeps its Tahoma to GDI), the font is made from the GDI Tahoma,
// which GDI+ maps to the nearest face it has; a generic sans-serif face is
// the last resort. `family` receives the family actually used.
Gdiplus::Font* CreateListFont(bool bold, Gdiplus::FontFamily** family);
