#pragma once
#include <string>

#include "common/ProgressInfor.h"
#include "ui/controls/BasePage.h"

class IPageOwner;

// The wizard's last page: the chosen volume's details, then the conversion
// itself on a worker thread with live progress.
class CExecuteProgressPage : public CBasePage, public IProgressInfor {
 public:
  // The direction is read from the owner (the main window) here.
  CExecuteProgressPage(IPageOwner* owner, wchar_t driveLetter, const std::wstring& label,
                       long long totalSize, long long freeSize);
  ~CExecuteProgressPage() override;

  void SetProgress(float fraction) override;
  void SetStatusText(const wchar_t* text) override;

  wchar_t m_driveLetter;
  std::wstring m_label;
  long long m_totalSize;
  long long m_freeSize;
  bool m_direction;  // true: NTFS to FAT32
};
