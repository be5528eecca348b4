#pragma once
#include "ui/controls/BasePage.h"
#include "ui/controls/DlgHeader.h"
#include "ui/controls/FSListCtrl.h"
#include "ui/controls/VQToolbar.h"
#include "ui/controls/WizardBtnGroup.h"

class IPageOwner;
class CVolumeListModel;

// The middle page: the volumes that can be converted in the chosen
// direction; Next stacks the conversion page for the selected one.
class CVolumeListPage : public CBasePage {
 public:
  // filter 1: NTFS volumes (NTFS to FAT32); 0: FAT and FAT32 volumes.
  CVolumeListPage(IPageOwner* owner, int filter);
  ~CVolumeListPage() override;

  int Filter() const { return m_filter; }
  CVolumeListModel* Model() const { return m_model; }
  // Reads the volumes again into a new model.
  void Refresh();
  void OnPageShownAgain() override;

  CDlgHeader m_header;
  CVQToolbar m_toolbar;
  CWizardBtnGroup m_wizardButtons;
  CFSListCtrl* m_list = nullptr;

 protected:
  int OnCreate(CREATESTRUCTW* cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC) override { return TRUE; }
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  void GoNext();

  int m_filter;
  CVolumeListModel* m_model = nullptr;  // shown by m_list
};
