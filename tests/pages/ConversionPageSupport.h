#pragma once
// What the conversion page's tests share: a stand-in for the main window,
// the page's states, and the stand-in for the system's convert tool.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "process/ModuleFolder.h"
#include "process/UserMessage.h"
#include "tests/pages/RecordedMessages.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/PageOwner.h"
#include "ui/pages/ExecuteProgressPage.h"
#include "ui/pages/StackPage.h"

// The main window as far as the page sees it: a 602 x 453 frame, the chosen
// direction, and a root return that destroys the page as the real one does.
class StandInOwner : public IPageOwner {
 public:
  explicit StandInOwner(int direction) : m_direction(direction) {
    m_frame.Create(TestHostWindow(), RECT{0, 0, 602, 453});
  }
  ~StandInOwner() override {
    DeletePage();
    m_frame.DestroyWindow();
  }
  CBasePage* RemoveTopPage() override {
    CBasePage* page = m_page;
    m_page = nullptr;
    return page;
  }
  CBasePage* TopPage() override { return m_page; }
  HWND PageFrame() override { return m_frame.m_hWnd; }
  // As the main window does: the page covers the frame.
  void PushPage(CBasePage* page) override {
    m_page = page;
    page->MoveWindow(0, 0, 602, 453);
  }
  void ReturnToRoot() override {
    ++m_returnsToRoot;
    DeletePage();
  }
  int Direction() override { return m_direction; }
  void SetDirection(int direction) override { m_direction = direction; }

  // Makes the page the way the volume list does: create, then push.
  CExecuteProgressPage* MakePage(wchar_t letter, const std::wstring& label, long long total,
                                 long long free) {
    auto* page = new CExecuteProgressPage(this, letter, label, total, free);
    EXPECT_TRUE(CreateAndPushPage(this, page));
    PumpMessages();
    return page;
  }
  CExecuteProgressPage* Page() { return static_cast<CExecuteProgressPage*>(m_page); }
  void DeletePage() {
    if (!m_page) return;
    m_page->DestroyWindow();
    delete m_page;
    m_page = nullptr;
  }

  RecorderWnd m_frame;
  CBasePage* m_page = nullptr;
  int m_direction;
  int m_returnsToRoot = 0;
};

// Message boxes are recorded, Yes/No questions answered No unless a test
// says otherwise.
class ConversionPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_messages.clear();
    g_yesNoReply = IDNO;
    SetUserMessageHook(RecordMessage);
  }
  void TearDown() override { SetUserMessageHook(nullptr); }
};

// The FAT-to-NTFS direction with the stand-in tool found on the PATH, or
// with no tool at all.
class ConvertToolTest : public ConversionPageTest {
 protected:
  void SetUp() override {
    ConversionPageTest::SetUp();
    wchar_t buffer[32768] = {};
    ::GetEnvironmentVariableW(L"PATH", buffer, 32768);
    m_oldPath = buffer;
    wchar_t folder[kModuleFolderCapacity] = {};
    ASSERT_TRUE(GetModuleFolder(folder, kModuleFolderCapacity));
    m_toolFolder = std::wstring(folder) + L"fake-tool";
  }
  void TearDown() override {
    ::SetEnvironmentVariableW(L"PATH", m_oldPath.c_str());
    for (const wchar_t* name : {L"FAKE_CONVERT_EXIT", L"FAKE_CONVERT_SECOND", L"FAKE_CONVERT_LONG"})
      ::SetEnvironmentVariableW(name, nullptr);
    ConversionPageTest::TearDown();
  }
  void UseTool(bool present) {
    const std::wstring path = present ? m_toolFolder + L";" + m_oldPath : m_oldPath;
    ::SetEnvironmentVariableW(L"PATH", path.c_str());
  }
  std::wstring m_oldPath;
  std::wstring m_toolFolder;
};

inline std::wstring WindowText(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(hwnd, &text[0], length + 1)));
  return text;
}

// Pumps the window thread until the worker's end message has been handled.
inline bool WaitUntilDone(CExecuteProgressPage* page, DWORD limitMs = 120000) {
  const DWORD start = ::GetTickCount();
  while (page->m_busy) {
    if (::GetTickCount() - start > limitMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    PumpMessages();
  }
  PumpMessages();
  return true;
}

inline void ClickNext(CExecuteProgressPage* page) { page->m_buttons.m_next.SendMessage(BM_CLICK); }

// The page's state once its work is over.
inline void ExpectFinished(CExecuteProgressPage* page) {
  EXPECT_FALSE(page->m_busy);
  EXPECT_TRUE(::IsWindowEnabled(page->m_buttons.m_next.m_hWnd));
  EXPECT_TRUE(::IsWindowEnabled(page->m_buttons.m_back.m_hWnd));
  EXPECT_EQ(WindowText(page->m_buttons.m_next.m_hWnd), L"Finish !");
  EXPECT_EQ(page->m_buttons.m_next.GetTooltipText(), L"The converting is end, clicking return to start page.");
}

// One message box with the program's caption: the text and the buttons and
// icon it was shown with.
inline void ExpectOneMessage(const std::wstring& text, UINT type) {
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].text, text);
  EXPECT_EQ(g_messages[0].caption, ApplicationName());
  EXPECT_EQ(g_messages[0].type, type);
}

const UINT kSuccessBox = MB_OK | MB_ICONINFORMATION;
const UINT kFailureBox = MB_OK | MB_ICONERROR;
const UINT kQuestionBox = MB_YESNO | MB_ICONQUESTION;
