#include "ui/pages/StackPage.h"

#include "ui/controls/BasePage.h"
#include "ui/controls/PageOwner.h"

bool CreateAndPushPage(IPageOwner* owner, CBasePage* page) {
  page->SetPageOwner(owner);
  const RECT initial = {0, 0, 10, 10};
  if (!page->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, initial,
                      owner->PageFrame(), 0)) {
    delete page;
    return false;
  }
  owner->PushPage(page);
  return true;
}
