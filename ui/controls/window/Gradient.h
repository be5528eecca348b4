#pragma once
#include <windows.h>

// Fills a rectangle with a vertical gradient from `top` at its top row to
// `bottom` at its bottom row, one solid line per row.
void FillVerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);
// Fills a rectangle with one colour.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
