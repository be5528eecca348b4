/*
 * Pairs GDI+ startup with a shutdown that runs only if startup succeeded.
 */
#include "ui/controls/window/GdiplusSession.h"

GdiplusSession::GdiplusSession() {
  Gdiplus::GdiplusStartupInput input;
  m_started = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
}

GdiplusSession::~GdiplusSession() {
  if (m_started) Gdiplus::GdiplusShutdown(m_token);
}
