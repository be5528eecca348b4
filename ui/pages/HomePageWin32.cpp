/*
 * Draws the start page and turns its two large buttons into a conversion direction and a filtered
 * volume list. OnCreate loads the bitmaps and makes the buttons and links, OnSize centres them,
 * and OnPaint draws the background, headings and notice around them. A button press stores the
 * direction at the owner and pushes a volume list page, while the help link is passed on as the
 * wizard's help command.
 */
#include "ui/pages/HomePage.h"

#include <string>

#include "ui/controls/ChromeDrawing.h"
#include "ui/controls/CommandIds.h"
#include "ui/controls/PageOwner.h"
#include "ui/controls/WebAddress.h"
#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"
#include "ui/controls/window/Gradient.h"
#include "ui/pages/PagesResource.h"
#include "ui/pages/StackPage.h"
#include "ui/pages/VolumeListPage.h"

namespace {
const int kBandHeight = 100;
const COLORREF kBandTop = RGB(184, 210, 235);
const COLORREF kBandBottom = RGB(242, 247, 248);
// One row of pixels each, drawn from dark to light below the band.
const COLORREF kBandEdge[] = {RGB(139, 144, 151), RGB(198, 201, 205), RGB(212, 216, 220),
                              RGB(223, 227, 231), RGB(231, 235, 239)};
const COLORREF kPageColour = RGB(185, 208, 235);
const COLORREF kNoticeColour = RGB(96, 101, 97);
const COLORREF kLinkColour = RGB(58, 65, 68);
// The mask colour for TransparentBlt: pixels of exactly this green are not drawn.
const COLORREF kTransparent = RGB(0, 255, 0);
const int kButtonWidth = 92;
const int kButtonHeight = 115;
const int kButtonTop = 192;
const int kButtonStep = 126;
const int kLinkGap = 18;
const int kLinkRowFromBottom = 50;
const int kNoticeFromBottom = 12;
const wchar_t kNotice[] =
    L"Back up important files before converting; the volume is locked while it is converted.";

HBITMAP LoadPagesBitmap(int id) {
  return static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                           IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

SIZE BitmapSize(HBITMAP bitmap) {
  // A zero size stands for a missing bitmap, so callers can centre or skip it without a test of
  // their own.
  BITMAP info = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

// Draws a bitmap with its pure green pixels left out; a bitmap that did not
// load draws nothing.
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
  const SIZE size = BitmapSize(bitmap);
  if (size.cx == 0) return;
  HDC source = ::CreateCompatibleDC(dc);
  // The previous bitmap is selected back before the DC is deleted, which leaves this one free for
  // the next paint and for DeleteObject.
  HGDIOBJ old = ::SelectObject(source, bitmap);
  ::TransparentBlt(dc, x, y, size.cx, size.cy, source, 0, 0, size.cx, size.cy, kTransparent);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}
}  // namespace

CHomePage::CHomePage(IPageOwner* owner) { SetPageOwner(owner); }

CHomePage::~CHomePage() {
  // The children go first: they still use the font and the bitmaps.
  m_toFat32.DestroyWindow();
  m_toNtfs.DestroyWindow();
  m_homeLink.DestroyWindow();
  m_helpLink.DestroyWindow();
  // A bitmap that failed to load is null and is skipped.
  for (HBITMAP bitmap : {m_title, m_banner, m_choose, m_toFat32Face, m_toNtfsFace})
    if (bitmap) ::DeleteObject(bitmap);
  if (m_font) ::DeleteObject(m_font);
}

int CHomePage::OnCreate(CREATESTRUCTW*) {
  m_font = CreateTahomaFont(11, 600);
  m_title = LoadPagesBitmap(IDB_HOME_TITLE);
  m_banner = LoadPagesBitmap(IDB_HOME_BANNER);
  m_choose = LoadPagesBitmap(IDB_HOME_CHOOSE);
  m_toFat32Face = LoadPagesBitmap(IDB_TO_FAT32_BUTTON);
  m_toNtfsFace = LoadPagesBitmap(IDB_TO_NTFS_BUTTON);

  // The table copies the face handles, so the bitmaps must be loaded before it is built.
  const struct {
    CVQFlatButton* button;
    UINT id;
    HBITMAP face;
    const wchar_t* tooltip;
  } kButtons[] = {
      {&m_toFat32, kToFat32Command, m_toFat32Face,
       L"Reliable and fast to convert NTFS to FAT32 without losing data"},
      {&m_toNtfs, kToNtfsCommand, m_toNtfsFace,
       L"Convert FAT32 to NTFS using the built-in disk tool in Windows"},
  };
  const RECT initial = {0, 0, kButtonWidth, kButtonHeight};
  for (const auto& entry : kButtons) {
    // One missing control gives up the whole page: -1 is the answer to WM_CREATE that stops a
    // window from being made.
    if (!entry.button->Create(L"", WS_CHILD | WS_VISIBLE, initial, this, entry.id)) return -1;
    entry.button->SetTheme(6);
    entry.button->SetBitmap(entry.face);
    entry.button->SetTooltipText(entry.tooltip);
    entry.button->SetFaceColors(RGB(193, 216, 237), RGB(240, 244, 247));
  }

  // The home link carries a web address and needs no command; the help link has a command id that
  // OnCommand translates.
  if (!m_homeLink.Create(L"Home", this, 0) || !m_helpLink.Create(L"Help", this, kHelpLinkCommand))
    return -1;
  m_homeLink.SetAddress(WebPageAddress(WebPage::Home));
  for (CHyperLink* link : {&m_homeLink, &m_helpLink}) {
    // The font is set before the link is sized, because the extent of a text depends on its font.
    // OnSize builds the row from the resulting widths.
    link->SetLinkFont(m_font);
    link->SetColours(kLinkColour, kLinkColour, RGB(255, 255, 255), kPageColour);
    link->SizeToContent();
  }
  return 0;
}

void CHomePage::OnSize(UINT, int cx, int cy) {
  const UINT keepSize = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  // The pair spans 126 + 92 = 218 pixels and 109 is half of that. On a page 600 wide the buttons
  // start at 191 and 317, and the second ends at 409, leaving 191 on both sides.
  const int firstLeft = cx / 2 - 109;
  ::SetWindowPos(m_toFat32.m_hWnd, nullptr, firstLeft, kButtonTop, kButtonWidth, kButtonHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(m_toNtfs.m_hWnd, nullptr, firstLeft + kButtonStep, kButtonTop, kButtonWidth,
                 kButtonHeight, SWP_NOZORDER | SWP_NOACTIVATE);

  CHyperLink* links[] = {&m_homeLink, &m_helpLink};
  int rowWidth = 0;
  for (CHyperLink* link : links) {
    const RECT rc = link->GetClientRect();
    rowWidth += rc.right;
  }
  // The gap counts only between links. Links 40 and 36 wide make a row of 94; on a page 600 wide
  // the first starts at 253 and the second at 311.
  rowWidth += kLinkGap * (static_cast<int>(sizeof(links) / sizeof(links[0])) - 1);
  int left = (cx - rowWidth) / 2;
  for (CHyperLink* link : links) {
    ::SetWindowPos(link->m_hWnd, nullptr, left, cy - kLinkRowFromBottom, 0, 0, keepSize);
    left += link->GetClientRect().right + kLinkGap;
  }
  Invalidate();
}

void CHomePage::OnPaint() {
  PaintDC paint(m_hWnd);
  CBufferDC buffer(paint);
  HDC dc = buffer.Dc();
  const RECT client = GetClientRect();
  const int width = client.right;

  FillVerticalGradient(dc, RECT{0, 0, width, kBandHeight}, kBandTop, kBandBottom);
  // The five edge rows take y from 100 to 104, and the plain page colour starts at 105.
  int y = kBandHeight;
  for (COLORREF colour : kBandEdge) {
    FillSolid(dc, RECT{0, y, width, y + 1}, colour);
    ++y;
  }
  FillSolid(dc, RECT{0, y, width, client.bottom}, kPageColour);

  DrawTransparentBitmap(dc, m_title, width / 2 - 189, 20);
  // The size is read anew at each paint; a missing bitmap counts as zero wide and then draws
  // nothing.
  DrawTransparentBitmap(dc, m_banner, (width - BitmapSize(m_banner).cx) / 2, 44);
  DrawTransparentBitmap(dc, m_choose, (width - BitmapSize(m_choose).cx) / 2, 132);

  SelectGuard font(dc, m_font);
  ::SetTextColor(dc, kNoticeColour);
  ::SetBkMode(dc, TRANSPARENT);
  // The text is aligned to the bottom of this rectangle, which puts it 12 pixels above the page's
  // lower edge.
  RECT notice = {0, 0, width, client.bottom - kNoticeFromBottom};
  ::DrawTextW(dc, kNotice, -1, &notice, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
}

BOOL CHomePage::OnCommand(WPARAM wp, LPARAM lp) {
  switch (LOWORD(wp)) {
    case kToFat32Command:
      // Direction 0 converts NTFS to FAT32, so the list takes filter 1, the NTFS volumes.
      ChooseDirection(0, 1);
      return TRUE;
    case kToNtfsCommand:
      // The opposite pair: direction 1 converts to NTFS, and filter 0 lists the FAT volumes.
      ChooseDirection(1, 0);
      return TRUE;
    case kHelpLinkCommand:
      // Only the id is replaced; the notification code in the high word goes on unchanged to the
      // base page.
      return CBasePage::OnCommand(MAKEWPARAM(ID_WIZARD_HELP, HIWORD(wp)), lp);
    default:
      return CBasePage::OnCommand(wp, lp);
  }
}

void CHomePage::ChooseDirection(int direction, int filter) {
  IPageOwner* owner = GetPageOwner();
  if (!owner) return;
  // The direction has to be stored before the user can move on, because the progress page reads it
  // from the owner in its constructor.
  owner->SetDirection(direction);
  CreateAndPushPage(owner, new CVolumeListPage(owner, filter));
}
