// The page furniture: wizard buttons, title band, toolbar and flat buttons,
// the soft frame, the web addresses and the page base's commands.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "tests/ui/UiTestSupport.h"
#include "ui/controls/BasePage.h"
#include "ui/controls/ChromeDrawing.h"
#include "ui/controls/CommandIds.h"
#include "ui/controls/DlgHeader.h"
#include "ui/controls/PageOwner.h"
#include "ui/controls/VQToolbar.h"
#include "ui/controls/WebAddress.h"
#include "ui/controls/WizardBtnGroup.h"

namespace {

// Returns at most 127 characters; the zeroed buffer yields an empty string when there is no text
// to read.
std::wstring WindowText(HWND hwnd) {
  wchar_t text[128] = {};
  ::GetWindowTextW(hwnd, text, 128);
  return text;
}

RECT RectInParent(const CWnd& wnd) { return wnd.GetRectInParent(); }

TEST(WizardBtnGroupTest, ButtonsOnA640By480Page) {
  RecorderWnd page;
  ASSERT_TRUE(page.Create(TestHostWindow(), RECT{0, 0, 640, 480}));
  CWizardBtnGroup group;
  group.Create(&page);
  // Create has to come first, since Layout moves the buttons that it makes.
  group.Layout(640, 480);
  // The positions follow from the page size. Next ends at 535 + 75 = 610, 30 pixels from the right
  // edge, and Back ends at 533, 2 pixels before Next. Homepage starts at 6 + 75 + 2 = 83, after
  // Help. The bottom edge is 444 + 24 = 468, 12 pixels above the page's end.
  const struct {
    CThemedButton* button;
    int x;
    const wchar_t* caption;
    int id;
    const wchar_t* tooltip;
  } kExpected[] = {
      {&group.m_next, 535, L"&Next >", ID_WIZARD_NEXT, L"Continue to next step."},
      {&group.m_back, 458, L"< &Back", ID_WIZARD_BACK, L"Return to previous step."},
      {&group.m_help, 6, L"&Help", ID_WIZARD_HELP, L""},
      {&group.m_homepage, 83, L"&Homepage", ID_WIZARD_HOMEPAGE, L"To visit our website home page."},
  };
  for (const auto& e : kExpected) {
    SCOPED_TRACE(testing::Message() << e.id);
    const RECT rc = RectInParent(*e.button);
    EXPECT_EQ(rc.left, e.x);
    EXPECT_EQ(rc.top, 444);
    EXPECT_EQ(rc.right - rc.left, 75);
    EXPECT_EQ(rc.bottom - rc.top, 24);
    EXPECT_EQ(WindowText(e.button->m_hWnd), e.caption);
    EXPECT_EQ(e.button->GetDlgCtrlID(), e.id);
    EXPECT_EQ(e.button->GetTooltipText(), e.tooltip);
    EXPECT_EQ(e.button->GetTheme(), 6);
    // WM_GETFONT returns the handle itself, so this shows that the four buttons share the group's
    // one font.
    EXPECT_EQ(reinterpret_cast<HFONT>(e.button->SendMessage(WM_GETFONT)), group.m_font);
  }
  // A click reaches the page as the command id.
  group.m_next.SendMessage(BM_CLICK);
  // BM_CLICK was sent, so the command has already been recorded when the call returns.
  auto commands = page.Of(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wp), ID_WIZARD_NEXT);
  EXPECT_EQ(HIWORD(commands[0].wp), BN_CLICKED);
  // Takes the child buttons' windows with it while the button objects in group still exist.
  page.DestroyWindow();
}

TEST(ChromeDrawingTest, TahomaFontHasTheGivenHeightAndWeight) {
  HFONT font = CreateTahomaFont(16, 600);
  LOGFONTW info = {};
  ASSERT_EQ(::GetObjectW(font, sizeof(info), &info), static_cast<int>(sizeof(info)));
  // A negative height asks for character height without internal leading; a positive one would
  // mean the cell height.
  EXPECT_EQ(info.lfHeight, -16);
  EXPECT_EQ(info.lfWeight, 600);
  EXPECT_STREQ(info.lfFaceName, L"Tahoma");
  ::DeleteObject(font);
}

// Draws into a memory bitmap in the parent's coordinates, so the pixels can be read back whatever
// is on the screen.
TEST(ChromeDrawingTest, SoftFrameRingsAroundTheWindow) {
  RecorderWnd parent;
  ASSERT_TRUE(parent.Create(TestHostWindow(), RECT{0, 0, 100, 100}));
  RecorderWnd inner;
  ASSERT_TRUE(inner.Create(parent.m_hWnd, RECT{20, 30, 60, 70}));

  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made from the screen DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
  // with that would lose the ring colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 100, 100);
  ::ReleaseDC(nullptr, screen);
  // Kept so that the bitmap can be deselected before it is deleted; GDI does not delete a bitmap
  // that is selected into a DC.
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  // A new bitmap has undefined contents. White also marks the pixels that the frame must leave
  // alone.
  RECT all = {0, 0, 100, 100};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  DrawSoftFrame(inner, dc);

  const COLORREF kRings[] = {RGB(165, 172, 181), RGB(211, 215, 219), RGB(217, 220, 224),
                             RGB(222, 226, 229), RGB(227, 231, 235)};
  // Ring i lies i pixels outside the window. The left edge is 20, so ring 0 is at x = 19 and ring
  // 4 at 15. Right and bottom are exclusive, so there ring 0 sits at 60 and 70 themselves.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(::GetPixel(dc, 19 - i, 50), kRings[i]) << "left";
    EXPECT_EQ(::GetPixel(dc, 60 + i, 50), kRings[i]) << "right";
    EXPECT_EQ(::GetPixel(dc, 40, 29 - i), kRings[i]) << "top";
    EXPECT_EQ(::GetPixel(dc, 40, 70 + i), kRings[i]) << "bottom";
  }
  EXPECT_EQ(::GetPixel(dc, 14, 50), RGB(255, 255, 255)) << "nothing beyond the fifth ring";
  EXPECT_EQ(::GetPixel(dc, 20, 50), RGB(255, 255, 255)) << "nothing over the window";
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  parent.DestroyWindow();
}

TEST(DlgHeaderTest, BandAcrossTheTopOfThePage) {
  RecorderWnd page;
  ASSERT_TRUE(page.Create(TestHostWindow(), RECT{0, 0, 640, 480}));
  CDlgHeader header;
  ASSERT_TRUE(header.Create(L"Select a volume", L"Choose the volume to convert.", &page));
  const RECT rc = RectInParent(header);
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.top, 0);
  EXPECT_EQ(rc.right, 640);
  EXPECT_EQ(rc.bottom, 50);
  EXPECT_TRUE(::GetWindowLongW(header.m_hWnd, GWL_STYLE) & WS_VISIBLE);
  ::RedrawWindow(header.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // GetPixel fails outside the visible region, so the page and its host have to be shown, and the
  // band must have been painted by the forced redraw above.
  HDC dc = ::GetDC(header.m_hWnd);
  EXPECT_EQ(::GetPixel(dc, 600, 49), RGB(182, 186, 191)) << "bottom line";
  EXPECT_EQ(::GetPixel(dc, 600, 0), RGB(171, 190, 211)) << "gradient top";
  ::ReleaseDC(header.m_hWnd, dc);
  page.DestroyWindow();
}

class ToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_page.Create(TestHostWindow(), RECT{0, 0, 640, 480}));
    // Top 50 is directly below the title band, which is 50 pixels high.
    ASSERT_TRUE(m_toolbar.Create(&m_page, 0, 50));
  }
  // Destroys the toolbar and its buttons as children of the page, before the fixture's members are
  // destroyed.
  void TearDown() override { m_page.DestroyWindow(); }
  // Measures the caption in the font the button is expected to use, so the expected width follows
  // the fonts of the machine. The 15 characters include the leading space.
  int CaptionWidth() {
    HDC dc = ::GetDC(m_toolbar.m_hWnd);
    HFONT font = CreateTahomaFont(11, 400);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, L" Refresh Volume", 15, &size);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(m_toolbar.m_hWnd, dc);
    return size.cx;
  }
  RecorderWnd m_page;
  CVQToolbar m_toolbar;
};

TEST_F(ToolbarTest, RefreshButtonSizedFromItsCaption) {
  const RECT band = RectInParent(m_toolbar);
  EXPECT_EQ(band.top, 50);
  EXPECT_EQ(band.right - band.left, 640);
  EXPECT_EQ(band.bottom - band.top, 45);

  CVQFlatButton* first = m_toolbar.AddRefreshButton(L"To search newly connected NTFS volumes.");
  // A caption 80 pixels wide would give a button of 116, and the second button would then start at
  // 10 + 116 + 6 = 132.
  const int width = CaptionWidth() + 36;
  // A failed measurement leaves the width at 0, and the size checks below would then prove little.
  ASSERT_GT(CaptionWidth(), 30) << "the caption was measured in a real font";
  RECT rc = RectInParent(*first);
  EXPECT_EQ(rc.left, 10);
  // The button is centred in the 40 rows above the five shadow rows: 20 - 16 = 4, which leaves 4
  // pixels above and 4 below its 32.
  EXPECT_EQ(rc.top, (45 - 5) / 2 - 16);
  EXPECT_EQ(rc.right - rc.left, width);
  EXPECT_EQ(rc.bottom - rc.top, 32);
  EXPECT_EQ(WindowText(first->m_hWnd), L" Refresh Volume");
  EXPECT_EQ(first->GetDlgCtrlID(), static_cast<int>(ID_REFRESH_VOLUMES));
  EXPECT_EQ(first->GetTooltipText(), L"To search newly connected NTFS volumes.");
  EXPECT_EQ(first->GetFaceTop(), RGB(245, 246, 248));
  EXPECT_EQ(first->GetFaceBottom(), RGB(231, 234, 239));

  CVQFlatButton* second = m_toolbar.AddRefreshButton(L"again");
  EXPECT_EQ(RectInParent(*second).left, 10 + width + 6) << "after the first button and a 6-pixel gap";
}

// The band's 45 rows split into a gradient in rows 0 to 39 and a shadow in rows 40 to 44. The
// redraw includes child windows because the button's own face is read afterwards.
TEST_F(ToolbarTest, PaintedBandAndFlatFace) {
  CVQFlatButton* refresh = m_toolbar.AddRefreshButton(L"tip");
  ::RedrawWindow(m_toolbar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  HDC dc = ::GetDC(m_toolbar.m_hWnd);
  const COLORREF kShadow[] = {RGB(139, 144, 151), RGB(198, 201, 205), RGB(212, 216, 220), RGB(223, 227, 231),
                              RGB(231, 235, 239)};
  for (int row = 0; row < 5; ++row) EXPECT_EQ(::GetPixel(dc, 600, 40 + row), kShadow[row]) << row;
  EXPECT_EQ(::GetPixel(dc, 600, 0), RGB(248, 249, 250));
  EXPECT_EQ(::GetPixel(dc, 600, 39), RGB(229, 233, 238));
  ::ReleaseDC(m_toolbar.m_hWnd, dc);

  dc = ::GetDC(refresh->m_hWnd);
  const RECT face = refresh->GetClientRect();
  EXPECT_EQ(::GetPixel(dc, 2, 0), RGB(245, 246, 248)) << "face top";
  EXPECT_EQ(::GetPixel(dc, 2, face.bottom - 1), RGB(231, 234, 239)) << "face bottom";
  ::ReleaseDC(refresh->m_hWnd, dc);
}

TEST_F(ToolbarTest, ButtonCommandsGoOnToThePage) {
  CVQFlatButton* refresh = m_toolbar.AddRefreshButton(L"tip");
  // Any value other than 0 would do: it tells the page's answer apart from a plain 0 returned by
  // the toolbar itself.
  m_page.m_commandAnswer = 0x5A;
  refresh->SendMessage(BM_CLICK);
  auto commands = m_page.Of(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  // BN_CLICKED is 0, so the whole wParam equals the id. The lParam must still name the button, not
  // the toolbar that passed the command on.
  EXPECT_EQ(commands[0].wp, ID_REFRESH_VOLUMES);
  EXPECT_EQ(commands[0].lp, reinterpret_cast<LPARAM>(refresh->m_hWnd));
  EXPECT_EQ(m_toolbar.SendMessage(WM_COMMAND, ID_REFRESH_VOLUMES, 0), 0x5A) << "the page's answer";

  m_page.Clear();
  // The same id with a nonzero code in the high word, so only the code can be the reason for
  // dropping it.
  m_toolbar.SendMessage(WM_COMMAND, MAKEWPARAM(ID_REFRESH_VOLUMES, BN_SETFOCUS), 0);
  EXPECT_TRUE(m_page.Of(WM_COMMAND).empty()) << "only notification code 0 is passed on";
}

TEST_F(ToolbarTest, FlatButtonReportsPointerEnteringAndLeaving) {
  CVQFlatButton* refresh = m_toolbar.AddRefreshButton(L"tip");
  refresh->SendMessage(WM_MOUSEMOVE, 0, PointParam(5, 5));
  refresh->SendMessage(WM_MOUSEMOVE, 0, PointParam(6, 5));
  // Ends the first round with the pointer outside, so the first move of the next round counts as
  // entering again.
  refresh->SendMessage(WM_MOUSELEAVE);
  // The notices go to the button's parent, the toolbar, which does not keep
  // them; give the button an owner that records.
  RecorderWnd owner;
  ASSERT_TRUE(owner.Create(TestHostWindow(), RECT{0, 0, 10, 10}));
  refresh->SetOwner(owner.m_hWnd);
  refresh->SendMessage(WM_MOUSEMOVE, 0, PointParam(5, 5));
  // A second move inside the button must not produce another notice, which is why two are expected
  // from three messages.
  refresh->SendMessage(WM_MOUSEMOVE, 0, PointParam(6, 5));
  refresh->SendMessage(WM_MOUSELEAVE);
  auto notices = owner.Of(WM_NOTIFY);
  ASSERT_EQ(notices.size(), 2u) << "one on entering, one on leaving";
  EXPECT_EQ(notices[0].notify.code, 1u);
  EXPECT_EQ(notices[1].notify.code, 2u);
  for (const auto& n : notices) {
    EXPECT_EQ(n.wp, ID_REFRESH_VOLUMES);
    EXPECT_EQ(n.notify.idFrom, ID_REFRESH_VOLUMES);
    EXPECT_EQ(n.notify.hwndFrom, refresh->m_hWnd);
  }
  owner.DestroyWindow();
}

TEST(WebAddressTest, SwitchesToTheMakerSiteAfterTheMoment) {
  // The moment from the system's own local-time conversion.
  SYSTEMTIME local = {};
  // Midnight in the machine's own time zone, so the expected moment shifts with the zone the test
  // runs in.
  local.wYear = 2012;
  local.wMonth = 10;
  local.wDay = 19;
  SYSTEMTIME utc = {};
  ASSERT_TRUE(::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
  FILETIME fileTime = {};
  ASSERT_TRUE(::SystemTimeToFileTime(&utc, &fileTime));
  // FILETIME counts 100-nanosecond ticks from 1601. Dividing by 10000000 gives seconds, and
  // 11644473600 is the number of seconds from 1601 to 1970.
  const int64_t ticks = (static_cast<int64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
  const int64_t unixSeconds = ticks / 10000000 - 11644473600LL;
  // 23328000 seconds are 270 days of 86400 seconds.
  const int64_t moment = unixSeconds + 23328000;
  EXPECT_EQ(WebAddressSwitchMoment(), moment);

  // The checks compare addresses with each other and look at their endings, so the site names need
  // not be repeated here.
  const std::wstring productHome = WebPageAddress(WebPage::Home, moment - 100000);
  const std::wstring productHelp = WebPageAddress(WebPage::Help, moment - 100000);
  EXPECT_EQ(WebPageAddress(WebPage::Home, moment), productHome) << "at the moment itself: still the product site";
  EXPECT_EQ(productHelp.substr(productHelp.size() - 9), L"help.html");
  EXPECT_EQ(productHome.back(), L'/');
  EXPECT_EQ(productHome + L"help.html", productHelp) << "help lives on the product site's root";

  const std::wstring makerHome = WebPageAddress(WebPage::Home, moment + 1);
  const std::wstring makerHelp = WebPageAddress(WebPage::Help, moment + 1);
  EXPECT_NE(makerHome.find(L"/php/h.php?op=home"), std::wstring::npos) << makerHome.c_str();
  EXPECT_NE(makerHelp.find(L"/php/h.php?op=help"), std::wstring::npos);
  EXPECT_EQ(makerHome.substr(0, makerHome.find(L"/php")), makerHelp.substr(0, makerHelp.find(L"/php")));
  // The product address ends in a slash and the part before "/php" does not. Without the added
  // slash the two would differ even for the same site.
  EXPECT_NE(makerHome.substr(0, makerHome.find(L"/php")) + L"/", productHome) << "two different sites";
}

// RecordOpen has no object to store into, so the addresses land in a global, which a test must
// clear before use.
std::vector<std::wstring> g_opened;
void RecordOpen(const std::wstring& address) { g_opened.push_back(address); }

// A page that counts what the main window asks of it.
class CountingPage : public CBasePage {
 public:
  explicit CountingPage(int* deleted) : m_deleted(deleted) {}
  // Counts into a variable of the test, because the page no longer exists when the count is read.
  ~CountingPage() override { ++*m_deleted; }
  void OnPageShownAgain() override { ++m_shownAgain; }
  int m_shownAgain = 0;
  int* m_deleted;
};

// The stand-in for the main window's page stack.
class StackOwner : public IPageOwner {
 public:
  // Takes the page off the stack but deletes neither the object nor its window; that is left to
  // the caller. An empty stack gives null.
  CBasePage* RemoveTopPage() override {
    if (m_pages.empty()) return nullptr;
    CBasePage* top = m_pages.back();
    m_pages.pop_back();
    return top;
  }
  CBasePage* TopPage() override { return m_pages.empty() ? nullptr : m_pages.back(); }
  HWND PageFrame() override { return m_frame.m_hWnd; }
  void PushPage(CBasePage* page) override { m_pages.push_back(page); }
  void ReturnToRoot() override {}
  int Direction() override { return 0; }
  void SetDirection(int) override {}
  RecorderWnd m_frame;
  // The last entry is the top page. The pointers are not owned: destroying the stack deletes no
  // page.
  std::vector<CBasePage*> m_pages;
};

TEST(BasePageTest, HomeAndHelpOpenTheirAddresses) {
  // Replaces the opener, so the addresses are recorded instead of being opened.
  SetWebPageOpener(RecordOpen);
  g_opened.clear();
  CBasePage page;
  ASSERT_TRUE(page.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, TestHostWindow(), 0));
  EXPECT_TRUE(page.CanClose());
  page.SendMessage(WM_COMMAND, ID_WIZARD_HOMEPAGE, 0);
  page.SendMessage(WM_COMMAND, ID_WIZARD_HELP, 0);
  // Taken out before the ASSERT below, which on failure returns from the test and would leave the
  // recorder installed for later tests.
  SetWebPageOpener(nullptr);
  ASSERT_EQ(g_opened.size(), 2u);
  EXPECT_EQ(g_opened[0], WebPageAddress(WebPage::Home));
  EXPECT_EQ(g_opened[1], WebPageAddress(WebPage::Help));
}

TEST(BasePageTest, BackBringsThePreviousPageAndDeletesTheCurrentOne) {
  StackOwner owner;
  ASSERT_TRUE(owner.m_frame.Create(TestHostWindow(), RECT{0, 0, 602, 453}));
  int deleted = 0;
  // Both pages come from new because going back deletes them. The loop pushes volumes first, so
  // convert is the top page.
  auto* volumes = new CountingPage(&deleted);
  auto* convert = new CountingPage(&deleted);
  for (CountingPage* page : {volumes, convert}) {
    ASSERT_TRUE(page->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                               RECT{0, 0, 10, 10}, owner.m_frame.m_hWnd, 0));
    page->SetPageOwner(&owner);
    owner.m_pages.push_back(page);
  }
  // Hidden as a covered page would be, so its visibility further down shows that going back
  // brought it up.
  volumes->ShowWindow(SW_HIDE);
  // Back pressed on the top page's own wizard button: the button's window
  // goes away while it is still handling the click.
  CWizardBtnGroup* buttons = new CWizardBtnGroup();
  buttons->Create(convert);
  // Saved beforehand, since convert must not be touched once the click has deleted it.
  const HWND convertWindow = convert->m_hWnd;
  buttons->m_back.SendMessage(BM_CLICK);

  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(::IsWindow(convertWindow));
  ASSERT_EQ(owner.m_pages.size(), 1u);
  EXPECT_EQ(volumes->m_shownAgain, 1);
  EXPECT_TRUE(::IsWindowVisible(volumes->m_hWnd));
  const RECT rc = volumes->GetRectInParent();
  // The page was created 10 by 10, so this size can only come from being fitted to the frame when
  // it was shown again.
  EXPECT_EQ(rc.right - rc.left, 602);
  EXPECT_EQ(rc.bottom - rc.top, 453);
  delete buttons;

  // Back on the bottom page: it leaves the stack, nothing comes back.
  volumes->SendMessage(WM_COMMAND, ID_WIZARD_BACK, 0);
  // The pointer volumes is dangling from here on; only the counter and the stack may be read.
  EXPECT_EQ(deleted, 2);
  EXPECT_TRUE(owner.m_pages.empty());
  owner.m_frame.DestroyWindow();
}

}  // namespace
