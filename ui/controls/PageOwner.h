#pragma once
#include <windows.h>

class CBasePage;

// What a page needs from the window that stacks the pages (the main window):
// the stack itself, so that Back can take the top page off it and bring the
// one below back.
class IPageOwner {
 public:
  virtual ~IPageOwner() = default;
  // Unlinks the top page and hands it to the caller, or null when the stack
  // is empty.
  virtual CBasePage* RemoveTopPage() = 0;
  // The page now on top, or null.
  virtual CBasePage* TopPage() = 0;
  // The window whose client area the pages cover.
  virtual HWND PageFrame() = 0;
};
