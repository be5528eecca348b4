#pragma once
#include "ui/controls/window/Wnd.h"

class IPageOwner;

// Base of every wizard page: the common wizard commands and the two
// operations through which the main window talks to the page on top.
class CBasePage : public CWnd {
 public:
  // The page may be closed with the main window (false while it is busy).
  virtual bool CanClose();
  // The page has become the top page again after the page above it left.
  virtual void OnPageShownAgain();

  // The stack the page stands on (set by the main window when it pushes it).
  void SetPageOwner(IPageOwner* owner) { m_pageOwner = owner; }
  IPageOwner* GetPageOwner() const { return m_pageOwner; }

 protected:
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  // Back: the page below comes back, then this page is destroyed and
  // deleted; `this` is gone when it returns.
  void GoBack();

  IPageOwner* m_pageOwner = nullptr;
};
