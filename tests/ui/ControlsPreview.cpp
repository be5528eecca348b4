// A volume page made of the controls, for looking at: the title band, the
// toolbar with its refresh button, the volume list (one row selected, sorted
// by total size) with its soft frame, and the wizard buttons.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "ui/controls/BasePage.h"
#include "ui/controls/ChromeDrawing.h"
#include "ui/controls/DlgHeader.h"
#include "ui/controls/FSListCtrl.h"
#include "ui/controls/ListModel.h"
#include "ui/controls/VQToolbar.h"
#include "ui/controls/WizardBtnGroup.h"
#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"
#include "ui/controls/window/GdiplusSession.h"
#include "ui/controls/window/Gradient.h"

namespace {

// Fixed sample volumes. The column numbers in the getters follow the order in which PreviewPage
// inserts its columns: 0 name, 1 file system, 2 total, 3 free. A column added or moved there must
// be matched here.
class PreviewModel : public IListModel {
 public:
  struct Volume {
    const wchar_t* name;
    const wchar_t* fileSystem;
    int64_t total;
    int64_t free;
  };
  int GetCount() override { return static_cast<int>(m_volumes.size()); }
  std::wstring GetText(int row, int column) override {
    return column == 0 ? m_volumes[row].name : m_volumes[row].fileSystem;
  }
  int64_t GetInt64(int row, int column) override { return column == 2 ? m_volumes[row].total : m_volumes[row].free; }
  int GetImageIndex(int) override { return 0; }

  std::vector<Volume> m_volumes = {
      {L"Data (D:)", L"NTFS", 250059350016LL, 102401638400LL},
      {L"Backup (E:)", L"NTFS", 1000202039296LL, 651242291200LL},
      {L"Photos (F:)", L"NTFS", 64023257088LL, 1048576000LL},
      {L"Games (G:)", L"NTFS", 500107862016LL, 250053931008LL},
  };
};

// The page creates its controls in OnCreate, places them in OnSize, and paints the background and
// the list's frame itself.
class PreviewPage : public CBasePage {
 public:
  // Declared before the list, which holds a pointer to it, so that it is destroyed after the list.
  PreviewModel m_model;
  CDlgHeader m_header;
  CVQToolbar m_toolbar;
  CWizardBtnGroup m_buttons;
  CFSListCtrl m_list;

 protected:
  int OnCreate(CREATESTRUCTW*) override {
    m_header.Create(L"Select a volume", L"Choose the NTFS volume to convert to FAT32.", this);
    m_toolbar.Create(this, 0, CDlgHeader::kHeight);
    m_toolbar.AddRefreshButton(L"To search newly connected NTFS volumes.");
    m_buttons.Create(this);
    m_list.Create(this, RECT{20, 115, 580, 400}, &m_model);
    m_list.UseTallRows();
    m_list.InsertColumn(L"Volume", ColumnText, 200);
    m_list.InsertColumn(L"File System", ColumnText, 80);
    m_list.InsertColumn(L"Total Size", ColumnSize, 100);
    m_list.InsertColumn(L"Free Space", ColumnSize, 100);
    CDiskListCtrlInner& body = m_list.Body();
    // Descending by total size: Backup, Games, Data, Photos.
    body.SortByColumn(body.m_columns[2], false);
    body.SelectRow(3);
    return 0;
  }
  void OnSize(UINT, int cx, int cy) override {
    if (m_header.m_hWnd) m_header.MoveWindow(0, 0, cx, CDlgHeader::kHeight);
    if (m_toolbar.m_hWnd) m_toolbar.MoveWindow(0, CDlgHeader::kHeight, cx, CVQToolbar::kHeight);
    // Keeps 20 pixels free at each side and 60 below for the buttons. A 602 x 453 page gives a
    // list of 562 x 278.
    if (m_list.m_hWnd) m_list.MoveWindow(20, 115, cx - 40, cy - 115 - 60);
    m_buttons.Layout(cx, cy);
  }
  // OnPaint fills the whole client area, so erasing first would just add flicker.
  BOOL OnEraseBkgnd(HDC) override { return TRUE; }
  void OnPaint() override {
    PaintDC paint(m_hWnd);
    // Declared after the paint DC and therefore destroyed before it, while that DC is still valid.
    CBufferDC buffer(paint);
    FillSolid(buffer.Dc(), GetClientRect(), RGB(231, 235, 239));
    // Drawn after the fill, which would otherwise cover it.
    DrawSoftFrame(m_list, buffer.Dc());
  }
};

// A bare popup window filled by one page, which it resizes along with itself. Destroying it posts
// the quit message that ends the message loop.
class PreviewFrame : public CWnd {
 protected:
  void OnSize(UINT, int cx, int cy) override {
    if (m_page.m_hWnd) m_page.MoveWindow(0, 0, cx, cy);
  }
  int OnCreate(CREATESTRUCTW*) override {
    const RECT client = GetClientRect();
    m_page.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, m_hWnd, 0);
    return 0;
  }
  void OnDestroy() override { ::PostQuitMessage(0); }

 public:
  PreviewPage m_page;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  // Constructed before the frame, so GDI+ shuts down after the windows' objects are gone.
  GdiplusSession gdiplus;
  PreviewFrame frame;
  const RECT outer = {0, 0, 602, 453};
  // WM_CREATE is handled inside this call, so the page and its list already exist when the focus
  // is set below.
  if (!frame.CreateEx(0, nullptr, L"Controls preview", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, outer, nullptr, 0))
    return 1;
  ::SetFocus(frame.m_page.m_list.Body().m_hWnd);
  CWnd::RunMessageLoop(nullptr);
  return 0;
}
