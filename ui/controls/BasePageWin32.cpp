/*
 * Answers the wizard commands shared by pages and passes anything else on to CWnd. Going back
 * takes the page off its owner's stack, fits the page below to the frame and shows it, and only
 * then destroys the page that left.
 */
#include "ui/controls/BasePage.h"

#include "ui/controls/CommandIds.h"
#include "ui/controls/PageOwner.h"
#include "ui/controls/WebAddress.h"
#include "ui/controls/window/WaitCursor.h"

bool CBasePage::CanClose() { return true; }

void CBasePage::OnPageShownAgain() {}

BOOL CBasePage::OnCommand(WPARAM wp, LPARAM lp) {
  switch (LOWORD(wp)) {
    case ID_WIZARD_HOMEPAGE:
      OpenWebPage(WebPage::Home);
      return TRUE;
    case ID_WIZARD_HELP:
      OpenWebPage(WebPage::Help);
      return TRUE;
    case ID_WIZARD_BACK:
      GoBack();
      return TRUE;
    default:
      return CWnd::OnCommand(wp, lp);
  }
}

void CBasePage::GoBack() {
  IPageOwner* owner = m_pageOwner;
  if (!owner) return;
  // Popping comes first, so TopPage then yields the page below. If none is left, the popped page
  // is still destroyed.
  CBasePage* leaving = owner->RemoveTopPage();
  if (CBasePage* previous = owner->TopPage()) {
    RECT client = {};
    ::GetClientRect(owner->PageFrame(), &client);
    previous->MoveWindow(0, 0, client.right, client.bottom);
    previous->OnPageShownAgain();
    previous->ShowWindow(SW_SHOW);
    previous->UpdateWindow();
  }
  if (!leaving) return;
  WaitCursor wait;
  leaving->DestroyWindow();
  delete leaving;
}
