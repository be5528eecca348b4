#pragma once
#include "ui/controls/ThemedButton.h"
#include "ui/controls/window/CmdTarget.h"

// The four wizard buttons along the bottom of a page. Their clicks reach the
// page as WM_COMMAND with the button's command id.
class CWizardBtnGroup : public CCmdTarget {
 public:
  CWizardBtnGroup() = default;
  ~CWizardBtnGroup() override;

  void Create(CWnd* page);
  // Places the buttons for a page of cx by cy pixels.
  void Layout(int cx, int cy);

  CThemedButton m_next;
  CThemedButton m_back;
  CThemedButton m_homepage;
  CThemedButton m_help;
  HFONT m_font = nullptr;
};
