// The conversion page held in the middle of an NTFS-to-FAT32 conversion, for
// looking at: the progress bar half way, the elapsed time, the status line.
// A real conversion of the small test volumes ends too quickly to be caught.
#include <windows.h>
#include <commctrl.h>

#include <ctime>

#include "ui/controls/PageOwner.h"
#include "ui/controls/window/GdiplusSession.h"
#include "ui/controls/window/Wnd.h"
#include "ui/pages/ExecuteProgressPage.h"
#include "ui/pages/StackPage.h"

namespace {

// A stack of one page in a frame of the main window's size.
class PreviewOwner : public IPageOwner {
 public:
  CBasePage* RemoveTopPage() override { return nullptr; }
  CBasePage* TopPage() override { return m_page; }
  HWND PageFrame() override { return m_frame.m_hWnd; }
  void PushPage(CBasePage* page) override {
    m_page = page;
    page->MoveWindow(0, 0, 602, 453);
  }
  void ReturnToRoot() override {}
  int Direction() override { return 0; }
  void SetDirection(int) override {}

  CWnd m_frame;
  CBasePage* m_page = nullptr;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&icc);
  GdiplusSession gdiplus;
  PreviewOwner owner;
  const RECT outer = {0, 0, 602, 453};
  if (!owner.m_frame.CreateEx(0, nullptr, L"Conversion page preview", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                              outer, nullptr, 0))
    return 1;
  auto* page = new CExecuteProgressPage(&owner, L'X', L"DEMO", 64LL << 20, 23LL << 20);
  if (!CreateAndPushPage(&owner, page)) return 1;
  // What the start and the job's first stages leave on the page.
  page->ShowRunning();
  page->m_started = true;
  page->m_currentTime = static_cast<int64_t>(std::time(nullptr));
  page->m_startTime = page->m_currentTime - 83;
  page->SetProgress(0.5f);
  page->SetStatusText(L"Is converting NTFS to FAT32...");
  CWnd::RunMessageLoop(nullptr);
  return 0;
}
