#pragma once
#include <string>

#include "ui/controls/PageOwner.h"
#include "ui/controls/window/Wnd.h"
#include "ui/pages/ModelController.h"

// The wizard's main window: one page at a time covers its client area, the
// pages standing on a stack with the home page at the bottom.
class CMainFrame : public CWnd, public IPageOwner {
 public:
  static const int kClientWidth = 602;
  static const int kClientHeight = 453;

  CMainFrame() = default;

  // Registers the window class "Zizu"; tells the user when that fails.
  static bool RegisterWindowClass();
  // Creates the window with the home page and sizes its client area to
  // 602 by 453 pixels; tells the user and logs when creation fails.
  bool Create(const std::wstring& title);
  // Create, then show.
  bool CreateAndShow(const std::wstring& title, int showCommand);

  // IPageOwner
  CBasePage* RemoveTopPage() override { return m_pages.RemoveTop(); }
  CBasePage* TopPage() override { return m_pages.Top(); }
  HWND PageFrame() override { return m_hWnd; }
  void PushPage(CBasePage* page) override;
  void ReturnToRoot() override;
  int Direction() override { return m_direction; }
  void SetDirection(int direction) override { m_direction = direction; }

  BOOL PreTranslateMessage(MSG* msg) override;

  ModelController m_pages;
  int m_direction = 0;
  HWND m_lastFocus = nullptr;
  // Destroying the main window ends the thread's message loop.
  bool m_endsMessageLoop = true;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  int OnCreate(CREATESTRUCTW* cs) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  // The outer size whose client area is 602 by 453 with this window's
  // frame; 0 by 0 while the window has no client area.
  SIZE OuterSizeForClient() const;
  void ShowPageAgain(CBasePage* page);
};
