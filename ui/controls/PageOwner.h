#pragma once
#include <windows.h>

class CBasePage;

// What a page needs from the window that stacks the pages (the main window):
// the stack itself, and the conversion direction the user chose on the home
// page, which the later pages read when they are made.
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
  // Hides the page on top, sizes the new page to the frame and puts it on
  // top; the stack owns it from then on.
  virtual void PushPage(CBasePage* page) = 0;
  // Brings the bottom (home) page back and destroys every page above it;
  // a page calling this is itself destroyed before it returns.
  virtual void ReturnToRoot() = 0;
  // 0: NTFS to FAT32, 1: FAT to NTFS.
  virtual int Direction() = 0;
  virtual void SetDirection(int direction) = 0;
};
