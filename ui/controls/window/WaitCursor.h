#pragma once
#include <windows.h>

// The hourglass for the length of a scope (a page being torn down), then the
// cursor that was there before.
class WaitCursor {
 public:
  WaitCursor() : m_before(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { ::SetCursor(m_before); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_before;
};
