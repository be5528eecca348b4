#pragma once
#include <windows.h>

class CWnd;

// A GDI "Tahoma" font `height` pixels high (character height) of the given
// weight; the caller deletes it.
HFONT CreateTahomaFont(int height, int weight);

// A five-pixel soft shadow around `wnd`, drawn on its parent's DC: hollow
// rectangles from 1 pixel outside the window outwards, dark to light.
void DrawSoftFrame(const CWnd& wnd, HDC parentDc);
