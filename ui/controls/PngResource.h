#pragma once
#include "ui/controls/window/GdiplusSession.h"

// Decodes a PNG picture stored in the program's resources (name and type
// given as strings); null when it is missing or cannot be decoded. The
// caller deletes the bitmap.
Gdiplus::Bitmap* LoadPngResource(const wchar_t* name, const wchar_t* type);
