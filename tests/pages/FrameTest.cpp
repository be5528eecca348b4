// The main window and its page stack, and the home page on it.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "tests/pages/FrameFixture.h"
#include "ui/controls/CommandIds.h"
#include "ui/controls/HyperLink.h"
#include "ui/controls/WebAddress.h"
#include "ui/pages/HomePage.h"
#include "ui/pages/StackPage.h"
#include "ui/pages/VolumeListPage.h"

namespace {

// The client rectangle's left and top are zero by definition, so its right and bottom are already
// the width and height.
SIZE ClientSize(HWND hwnd) {
  RECT rc = {};
  ::GetClientRect(hwnd, &rc);
  return SIZE{rc.right, rc.bottom};
}

// Window rectangles are in screen coordinates and include caption and borders, so the size has to
// come from a subtraction.
SIZE OuterSize(HWND hwnd) {
  RECT rc = {};
  ::GetWindowRect(hwnd, &rc);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// A page that counts what the main window asks of it.
class CountingPage : public CBasePage {
 public:
  CountingPage(int* deleted, bool canClose = true) : m_deleted(deleted), m_canClose(canClose) {}
  // The count lives outside the page because it is read after the page has been deleted. The int
  // behind the pointer must therefore outlive the page.
  ~CountingPage() override { ++*m_deleted; }
  bool CanClose() override { return m_canClose; }
  void OnPageShownAgain() override { ++m_shownAgain; }
  int* m_deleted;
  bool m_canClose;
  int m_shownAgain = 0;
};

TEST(MainFrameTest, ClientAreaIsExactAndCannotShrink) {
  MainFrameFixture fixture;
  HWND frame = fixture.frame->m_hWnd;
  SIZE client = ClientSize(frame);
  EXPECT_EQ(client.cx, 602);
  EXPECT_EQ(client.cy, 453);
  // Taken before any resizing: it is the expected minimum here, and the base for the enlargement
  // at the end.
  const SIZE outer = OuterSize(frame);

  // The minimum tracking size is the outer size of that client area.
  MINMAXINFO limits = {};
  ::SendMessageW(frame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, outer.cx);
  EXPECT_EQ(limits.ptMinTrackSize.y, outer.cy);

  // A smaller size is held at the minimum.
  ::SetWindowPos(frame, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  client = ClientSize(frame);
  EXPECT_EQ(client.cx, 602);
  EXPECT_EQ(client.cy, 453);

  // A larger one carries the top page with it.
  ::SetWindowPos(frame, nullptr, 0, 0, outer.cx + 100, outer.cy + 60, SWP_NOMOVE | SWP_NOZORDER);
  // Caption and borders keep their thickness, so the whole increase reaches the client area: 602 +
  // 100 = 702 and 453 + 60 = 513.
  const SIZE page = ClientSize(fixture.frame->TopPage()->m_hWnd);
  EXPECT_EQ(page.cx, 702);
  EXPECT_EQ(page.cy, 513);
}

// The running total in deleted tells who destroyed what: Back removes one page (1), the return to
// the root two more (3), and the end of the fixture the last two (5).
TEST(MainFrameTest, PushBackReturnToRootAndTeardown) {
  int deleted = 0;
  // Held by pointer so that the test can destroy the main window object itself and still check the
  // count afterwards.
  auto fixture = std::make_unique<MainFrameFixture>();
  CMainFrame& frame = *fixture->frame;
  ASSERT_EQ(frame.m_pages.Count(), 1);
  CBasePage* home = frame.TopPage();
  ASSERT_NE(dynamic_cast<CHomePage*>(home), nullptr);

  // The test never deletes a pushed page; the stack owns it from here on.
  auto* first = new CountingPage(&deleted);
  ASSERT_TRUE(CreateAndPushPage(&frame, first));
  auto* second = new CountingPage(&deleted);
  ASSERT_TRUE(CreateAndPushPage(&frame, second));
  EXPECT_EQ(frame.TopPage(), second);
  EXPECT_FALSE(::IsWindowVisible(home->m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(first->m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(second->m_hWnd));
  const SIZE pushed = ClientSize(second->m_hWnd);
  EXPECT_EQ(pushed.cx, 602);
  EXPECT_EQ(pushed.cy, 453);

  // Back: the page below comes back and the top page is gone.
  second->SendMessage(WM_COMMAND, ID_WIZARD_BACK, 0);
  // SendMessage returns only after the command is handled, so the page is already gone here and
  // second must not be used again.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(frame.TopPage(), first);
  EXPECT_EQ(first->m_shownAgain, 1);
  EXPECT_TRUE(::IsWindowVisible(first->m_hWnd));

  // Return to the root from three pages deep.
  ASSERT_TRUE(CreateAndPushPage(&frame, new CountingPage(&deleted)));
  frame.ReturnToRoot();
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(frame.m_pages.Count(), 1);
  EXPECT_EQ(frame.TopPage(), home);
  EXPECT_TRUE(::IsWindowVisible(home->m_hWnd));

  // Whatever is still stacked goes with the main window object.
  ASSERT_TRUE(CreateAndPushPage(&frame, new CountingPage(&deleted)));
  ASSERT_TRUE(CreateAndPushPage(&frame, new CountingPage(&deleted)));
  fixture.reset();
  EXPECT_EQ(deleted, 5);
}

TEST(MainFrameTest, CloseAsksTheTopPage) {
  // Declared before the fixture so that it is destroyed after it: the page left on the stack still
  // increments it when the fixture deletes the frame.
  int deleted = 0;
  MainFrameFixture fixture;
  auto* busy = new CountingPage(&deleted, false);
  ASSERT_TRUE(CreateAndPushPage(fixture.frame, busy));
  // The handle is copied so that IsWindow can be asked about the same window after it has closed.
  HWND frame = fixture.frame->m_hWnd;
  ::SendMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(frame));
  busy->m_canClose = true;
  ::SendMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(frame));
  EXPECT_EQ(deleted, 0) << "pages outlive the window until the object goes";
}

TEST(MainFrameTest, RemembersTheLastFocusedWindow) {
  MainFrameFixture fixture;
  HWND target = fixture.frame->TopPage()->m_hWnd;
  // The message is built by hand and given straight to the pre-translation walk, so the test needs
  // neither a real focus change nor a running message loop.
  MSG gained = {};
  gained.hwnd = target;
  gained.message = WM_SETFOCUS;
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(&gained)) << "the message goes on";
  EXPECT_EQ(fixture.frame->m_lastFocus, target);
}

// The result is relative to the window's direct parent. MapWindowPoints takes null as the screen
// and treats the RECT as two points.
RECT RectInFrame(HWND hwnd) {
  RECT rc = {};
  ::GetWindowRect(hwnd, &rc);
  ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

TEST(HomePageTest, LayoutFollowsTheClientSize) {
  MainFrameFixture fixture;
  auto* home = dynamic_cast<CHomePage*>(fixture.frame->TopPage());
  ASSERT_NE(home, nullptr);
  const SIZE outer = OuterSize(fixture.frame->m_hWnd);
  // The odd 101 makes the width 703, so the halving has to round; 0 checks the size the window
  // starts with.
  for (int extra : {0, 101}) {
    SCOPED_TRACE(extra);
    ::SetWindowPos(fixture.frame->m_hWnd, nullptr, 0, 0, outer.cx + extra, outer.cy + extra,
                   SWP_NOMOVE | SWP_NOZORDER);
    const int width = 602 + extra, height = 453 + extra;
    const RECT first = RectInFrame(home->m_toFat32.m_hWnd);
    const RECT second = RectInFrame(home->m_toNtfs.m_hWnd);
    // The two buttons span 126 + 92 = 218 pixels, and 109 is half of that. At width 602 the first
    // starts at 192 and the second ends at 410, which leaves 192 on both sides.
    EXPECT_EQ(first.left, width / 2 - 109);
    EXPECT_EQ(first.top, 192);
    EXPECT_EQ(first.right - first.left, 92);
    EXPECT_EQ(first.bottom - first.top, 115);
    EXPECT_EQ(second.left, first.left + 126);
    EXPECT_EQ(second.top, 192);
    EXPECT_EQ(second.right - second.left, 92);

    const RECT homeLink = RectInFrame(home->m_homeLink.m_hWnd);
    const RECT helpLink = RectInFrame(home->m_helpLink.m_hWnd);
    EXPECT_EQ(homeLink.top, height - 50);
    EXPECT_EQ(helpLink.top, height - 50);
    EXPECT_EQ(helpLink.left - homeLink.right, 18);
    // An empty link could still meet the gap and centring checks, so its width is tested
    // separately.
    EXPECT_GT(homeLink.right - homeLink.left, 0);
    // Centred: equal margins, give or take the odd pixel of the halving.
    EXPECT_LE(std::abs(homeLink.left - (width - helpLink.right)), 1);
  }
}

TEST(HomePageTest, FaceColoursTooltipsAndLinkFont) {
  MainFrameFixture fixture;
  auto* home = dynamic_cast<CHomePage*>(fixture.frame->TopPage());
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->m_toFat32.GetFaceTop(), RGB(193, 216, 237));
  EXPECT_EQ(home->m_toNtfs.GetFaceBottom(), RGB(240, 244, 247));
  EXPECT_EQ(home->m_toFat32.GetTooltipText(),
            L"Reliable and fast to convert NTFS to FAT32 without losing data");
  EXPECT_EQ(home->m_toNtfs.GetTooltipText(),
            L"Convert FAT32 to NTFS using the built-in disk tool in Windows");
  LOGFONTW font = {};
  // GetObjectW returns zero on failure, and the assertion then stops the test before the zeroed
  // structure is compared.
  ASSERT_TRUE(::GetObjectW(home->m_helpLink.m_font, sizeof(font), &font));
  EXPECT_EQ(font.lfWeight, 600);
  EXPECT_STREQ(font.lfFaceName, L"Tahoma");
}

TEST(HomePageTest, DirectionButtonsStackTheMatchingVolumeList) {
  const struct {
    int button;
    int direction;
    // Button 132 selects direction 0 with list filter 1, and button 133 direction 1 with filter 0:
    // the filter is the opposite of the direction.
    int filter;
  } kCases[] = {{132, 0, 1}, {133, 1, 0}};
  MainFrameFixture fixture;
  auto* home = dynamic_cast<CHomePage*>(fixture.frame->TopPage());
  ASSERT_NE(home, nullptr);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.button);
    // Starts from the opposite direction, so the check below passes only if the click itself
    // changed it.
    fixture.frame->SetDirection(c.direction == 0 ? 1 : 0);
    CVQFlatButton& button = c.button == 132 ? home->m_toFat32 : home->m_toNtfs;
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(fixture.frame->Direction(), c.direction);
    auto* list = dynamic_cast<CVolumeListPage*>(fixture.frame->TopPage());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Filter(), c.filter);
    // The home page and one list. The return to the root at the end of each round keeps this at 2
    // for the second button too.
    EXPECT_EQ(fixture.frame->m_pages.Count(), 2);
    EXPECT_FALSE(::IsWindowVisible(home->m_hWnd));
    fixture.frame->ReturnToRoot();
  }
}

// Shared by the link tests, so it is cleared before each use.
std::vector<std::wstring> g_opened;
void RecordOpen(const std::wstring& address) { g_opened.push_back(address); }

TEST(HomePageTest, LinksOpenTheHomeAndHelpAddresses) {
  MainFrameFixture fixture;
  auto* home = dynamic_cast<CHomePage*>(fixture.frame->TopPage());
  ASSERT_NE(home, nullptr);
  SetWebPageOpener(RecordOpen);
  g_opened.clear();
  // The help link is clicked first, which is why its address is expected at index 0.
  for (CHyperLink* link : {&home->m_helpLink, &home->m_homeLink}) {
    link->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    link->SendMessage(WM_LBUTTONUP, 0, 0);
  }
  // Reset before the assertion, which would leave the test on failure with the recorder still
  // installed for later tests.
  SetWebPageOpener(nullptr);
  ASSERT_EQ(g_opened.size(), 2u);
  EXPECT_EQ(g_opened[0], WebPageAddress(WebPage::Help));
  EXPECT_EQ(g_opened[1], WebPageAddress(WebPage::Home));
}

TEST(HomePageTest, ALinkOpensOncePerClickPressedOnIt) {
  MainFrameFixture fixture;
  auto* home = dynamic_cast<CHomePage*>(fixture.frame->TopPage());
  ASSERT_NE(home, nullptr);
  CHyperLink& link = home->m_helpLink;
  const RECT client = link.GetClientRect();
  // The outside point is five pixels beyond the right edge on the same row, so only the horizontal
  // position separates it from the link.
  const LPARAM inside = MAKELPARAM(2, 2), outside = MAKELPARAM(client.right + 5, 2);
  // In a double click Windows sends WM_LBUTTONDBLCLK in place of the second WM_LBUTTONDOWN. The
  // link must not count that as a new press, so four messages still open one page.
  const struct {
    const char* why;
    std::vector<std::pair<UINT, LPARAM>> mouse;
    size_t opened;
  } kCases[] = {
      {"a click", {{WM_LBUTTONDOWN, inside}, {WM_LBUTTONUP, inside}}, 1},
      {"a double click",
       {{WM_LBUTTONDOWN, inside}, {WM_LBUTTONUP, inside}, {WM_LBUTTONDBLCLK, inside}, {WM_LBUTTONUP, inside}},
       1},
      {"a press elsewhere released over the link", {{WM_LBUTTONUP, inside}}, 0},
      {"a press on the link released off it", {{WM_LBUTTONDOWN, inside}, {WM_LBUTTONUP, outside}}, 0},
  };
  SetWebPageOpener(RecordOpen);
  for (const auto& c : kCases) {
    g_opened.clear();
    // The key state in wParam matches real input: the left button is reported as held on a press
    // and no longer on the release.
    for (const auto& message : c.mouse)
      link.SendMessage(message.first, message.first == WM_LBUTTONUP ? 0 : MK_LBUTTON, message.second);
    EXPECT_EQ(g_opened.size(), c.opened) << c.why;
    EXPECT_NE(::GetCapture(), link.m_hWnd) << c.why << ": the capture is let go";
  }
  SetWebPageOpener(nullptr);
}

TEST(MainFrameTest, ActivationGivesTheFocusBackToTheLastFocusedWindow) {
  MainFrameFixture fixture;
  auto* home = dynamic_cast<CHomePage*>(fixture.frame->TopPage());
  ASSERT_NE(home, nullptr);
  const HWND remembered = home->m_toNtfs.m_hWnd, other = home->m_toFat32.m_hWnd;
  // Set directly, so the test depends only on what activation does with the remembered window and
  // not on how it came to be remembered.
  fixture.frame->m_lastFocus = remembered;
  ::SetFocus(other);
  ASSERT_EQ(::GetFocus(), other);
  fixture.frame->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(::GetFocus(), other) << "losing the activation moves nothing";
  // The focus is moved away again in each round; otherwise the second kind of activation would
  // pass on the result of the first.
  for (WPARAM how : {WA_ACTIVE, WA_CLICKACTIVE}) {
    ::SetFocus(other);
    fixture.frame->SendMessage(WM_ACTIVATE, how, 0);
    EXPECT_EQ(::GetFocus(), remembered) << how;
  }
}

}  // namespace
