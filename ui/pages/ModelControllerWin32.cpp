#include "ui/pages/ModelController.h"

#include "ui/controls/BasePage.h"

ModelController::~ModelController() { DestroyDownTo(0); }

void ModelController::DestroyDownTo(int keep) {
  while (Count() > keep) {
    CBasePage* page = RemoveTop();
    page->DestroyWindow();
    delete page;
  }
}

CBasePage* ModelController::RemoveTop() {
  if (m_pages.empty()) return nullptr;
  CBasePage* top = m_pages.back();
  m_pages.pop_back();
  return top;
}
