#include "ui/pages/ExecuteProgressPage.h"

#include "ui/controls/PageOwner.h"

CExecuteProgressPage::CExecuteProgressPage(IPageOwner* owner, wchar_t driveLetter,
                                           const std::wstring& label, long long totalSize,
                                           long long freeSize)
    : m_driveLetter(driveLetter),
      m_label(label),
      m_totalSize(totalSize),
      m_freeSize(freeSize),
      m_direction(owner ? owner->Direction() == 0 : true) {
  SetPageOwner(owner);
}

CExecuteProgressPage::~CExecuteProgressPage() = default;

void CExecuteProgressPage::SetProgress(float) {}

void CExecuteProgressPage::SetStatusText(const wchar_t*) {}
