#include "ui/pages/VolumeListPage.h"

#include "process/ModuleFolder.h"
#include "process/UserMessage.h"
#include "ui/controls/ChromeDrawing.h"
#include "ui/controls/CommandIds.h"
#include "ui/controls/ListColumn.h"
#include "ui/controls/PageOwner.h"
#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"
#include "ui/controls/window/Gradient.h"
#include "ui/pages/EnumerateVolumes.h"
#include "ui/pages/ExecuteProgressPage.h"
#include "ui/pages/StackPage.h"
#include "ui/pages/VolumeListModel.h"

namespace {
const COLORREF kPageColour = RGB(231, 235, 239);
const int kListLeft = 6;
const int kListTop = 100;

struct PageTexts {
  const wchar_t* title;
  const wchar_t* description;
  const wchar_t* refreshTooltip;
};
const PageTexts kNtfsTexts = {
    L"Convert NTFS to FAT32",
    L"Please select the NTFS volume which you want to convert to FAT32 below.",
    L"To search newly connected NTFS volumes."};
const PageTexts kFatTexts = {
    L"Convert FAT to NTFS",
    L"Please select the FAT/FAT32 volume which you want to convert to NTFS below.",
    L"To search newly connected FAT/FAT32 volumes."};
}  // namespace

CVolumeListPage::CVolumeListPage(IPageOwner* owner, int filter) : m_filter(filter) {
  SetPageOwner(owner);
}

CVolumeListPage::~CVolumeListPage() {
  // The list goes before its model.
  delete m_list;
  delete m_model;
}

int CVolumeListPage::OnCreate(CREATESTRUCTW*) {
  // The title follows the direction chosen on the home page, which always
  // agrees with the filter.
  IPageOwner* owner = GetPageOwner();
  const bool toFat32 = owner ? owner->Direction() == 0 : m_filter == 1;
  const PageTexts& texts = toFat32 ? kNtfsTexts : kFatTexts;
  if (!m_header.Create(texts.title, texts.description, this)) return -1;
  if (!m_toolbar.Create(this, 0, CDlgHeader::kHeight)) return -1;
  m_toolbar.AddRefreshButton(texts.refreshTooltip);
  m_wizardButtons.Create(this);
  m_wizardButtons.m_next.SetTooltipText(L"To analyze the selected volume.");

  m_list = new CFSListCtrl();
  m_model = new CVolumeListModel();
  EnumerateVolumes(this, m_model);
  if (!m_list->Create(this, RECT{10, 80, 510, 280}, m_model)) return -1;
  m_list->UseTallRows();
  m_list->InsertColumn(L"Volume", ColumnText, 200);
  m_list->InsertColumn(L"File System", ColumnText, 80);
  m_list->InsertColumn(L"Total Size", ColumnSize, 100);
  m_list->InsertColumn(L"Free Space", ColumnSize, 100);
  return 0;
}

void CVolumeListPage::OnSize(UINT, int cx, int cy) {
  m_wizardButtons.Layout(cx, cy);
  const UINT keepHeight = SWP_NOZORDER | SWP_NOACTIVATE;
  ::SetWindowPos(m_header.m_hWnd, nullptr, 0, 0, cx, CDlgHeader::kHeight, keepHeight);
  const RECT bar = m_toolbar.GetRectInParent();
  ::SetWindowPos(m_toolbar.m_hWnd, nullptr, bar.left, bar.top, cx, bar.bottom - bar.top,
                 keepHeight);
  if (m_list) m_list->MoveWindow(kListLeft, kListTop, cx - 2 * kListLeft, cy - 150);
  Invalidate();
}

void CVolumeListPage::OnPaint() {
  PaintDC paint(m_hWnd);
  CBufferDC buffer(paint);
  FillSolid(buffer.Dc(), GetClientRect(), kPageColour);
  if (m_list && m_list->m_hWnd) DrawSoftFrame(*m_list, buffer.Dc());
}

BOOL CVolumeListPage::OnCommand(WPARAM wp, LPARAM lp) {
  switch (LOWORD(wp)) {
    case ID_REFRESH_VOLUMES:
      Refresh();
      return TRUE;
    case ID_WIZARD_NEXT:
      GoNext();
      return TRUE;
    default:
      return CBasePage::OnCommand(wp, lp);
  }
}

void CVolumeListPage::OnPageShownAgain() { Refresh(); }

void CVolumeListPage::Refresh() {
  // The new model is in place before the old one goes, so the list never
  // holds a dangling model.
  auto* fresh = new CVolumeListModel();
  EnumerateVolumes(this, fresh);
  if (m_list) m_list->SetModel(fresh);
  delete m_model;
  m_model = fresh;
}

void CVolumeListPage::GoNext() {
  const int row = m_list ? m_list->GetSelectedRow() : -1;
  IPageOwner* owner = GetPageOwner();
  if (row < 0 || row >= m_model->GetCount()) {
    // The same words in both directions.
    ShowUserMessage(L"Please select a volume to convert to FAT32.", ApplicationName(),
                    MB_OK | MB_ICONINFORMATION,
                    owner ? owner->PageFrame() : ::GetAncestor(m_hWnd, GA_ROOT));
    return;
  }
  if (!owner) return;
  CreateAndPushPage(owner, new CExecuteProgressPage(owner, m_model->m_letters[row],
                                                    m_model->m_labels[row],
                                                    m_model->m_totalSizes[row],
                                                    m_model->m_freeSizes[row]));
}
