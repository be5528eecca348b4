/*
 * Creates the four buttons as children of the page with one shared font, and positions them when
 * Layout is given the page's size. Create has to run before Layout, because Layout only moves
 * windows that exist. The group owns the font and deletes it after the buttons are destroyed.
 */
#include "ui/controls/WizardBtnGroup.h"

#include "ui/controls/ChromeDrawing.h"
#include "ui/controls/CommandIds.h"

namespace {
const int kButtonWidth = 75;
const int kButtonHeight = 24;
const int kThemeFlat = 6;
}  // namespace

CWizardBtnGroup::~CWizardBtnGroup() {
  // The buttons go first: they still have the font selected.
  m_next.DestroyWindow();
  m_back.DestroyWindow();
  m_homepage.DestroyWindow();
  m_help.DestroyWindow();
  if (m_font) ::DeleteObject(m_font);
}

void CWizardBtnGroup::Create(CWnd* page) {
  m_font = CreateTahomaFont(11, 400);
  const struct {
    CThemedButton* button;
    const wchar_t* caption;
    UINT id;
    const wchar_t* tooltip;
  } kButtons[] = {
      {&m_next, L"&Next >", ID_WIZARD_NEXT, L"Continue to next step."},
      {&m_back, L"< &Back", ID_WIZARD_BACK, L"Return to previous step."},
      {&m_homepage, L"&Homepage", ID_WIZARD_HOMEPAGE, L"To visit our website home page."},
      {&m_help, L"&Help", ID_WIZARD_HELP, nullptr},
  };
  // Only the position is provisional: Layout passes SWP_NOSIZE, so the width and height given here
  // stay.
  const RECT initial = {0, 0, kButtonWidth, kButtonHeight};
  for (const auto& entry : kButtons) {
    entry.button->Create(entry.caption, WS_CHILD | WS_VISIBLE, initial, page, entry.id);
    entry.button->SetTheme(kThemeFlat);
    entry.button->SetFont(m_font);
    if (entry.tooltip) entry.button->SetTooltipText(entry.tooltip);
  }
}

void CWizardBtnGroup::Layout(int cx, int cy) {
  const int y = cy - 36;
  const UINT keepSize = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  // For cx = 500, Next starts at 500 - 75 - 30 = 395 and Back at 395 - 2 - 75 = 318.
  const int nextX = cx - kButtonWidth - 30;
  ::SetWindowPos(m_next.m_hWnd, nullptr, nextX, y, 0, 0, keepSize);
  ::SetWindowPos(m_back.m_hWnd, nullptr, nextX - 2 - kButtonWidth, y, 0, 0, keepSize);
  ::SetWindowPos(m_help.m_hWnd, nullptr, 6, y, 0, 0, keepSize);
  ::SetWindowPos(m_homepage.m_hWnd, nullptr, 6 + kButtonWidth + 2, y, 0, 0, keepSize);
}
