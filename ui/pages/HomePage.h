#pragma once
#include "ui/controls/BasePage.h"
#include "ui/controls/HyperLink.h"
#include "ui/controls/VQFlatButton.h"

class IPageOwner;

// The bottom page of the wizard: the two conversion directions as large
// buttons, and links to the product's home and help pages.
class CHomePage : public CBasePage {
 public:
  static const UINT kHelpLinkCommand = 49156;
  static const UINT kToFat32Command = 132;
  static const UINT kToNtfsCommand = 133;

  explicit CHomePage(IPageOwner* owner);
  ~CHomePage() override;

  HBITMAP m_title = nullptr;   // bitmap 129
  HBITMAP m_banner = nullptr;  // bitmap 130
  HBITMAP m_choose = nullptr;  // bitmap 131
  HBITMAP m_toFat32Face = nullptr;
  HBITMAP m_toNtfsFace = nullptr;
  CHyperLink m_homeLink;
  CHyperLink m_helpLink;
  CVQFlatButton m_toFat32;
  CVQFlatButton m_toNtfs;
  HFONT m_font = nullptr;

 protected:
  int OnCreate(CREATESTRUCTW* cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC) override { return TRUE; }
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  // Sets the direction and stacks a volume list of the matching file systems.
  void ChooseDirection(int direction, int filter);
};
