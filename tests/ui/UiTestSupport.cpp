/*
 * Supplies what the control tests run on: library start-up, a shared host window, and a window
 * that records messages. The recorder stores selected messages in order of arrival, and tests pick
 * them out by message number.
 */
#include "tests/ui/UiTestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "ui/controls/DiskListNotify.h"
#include "ui/controls/window/GdiplusSession.h"

namespace {
// GDI+ and the common controls for the whole test program.
class ControlsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    m_gdiplus = new GdiplusSession();
    ASSERT_TRUE(m_gdiplus->Started());
  }
  void TearDown() override { delete m_gdiplus; }

 private:
  GdiplusSession* m_gdiplus = nullptr;
};
// Registered during static initialisation, so it is in place before the tests start; googletest
// then owns and deletes the environment.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ControlsEnvironment());

bool IsRecorded(UINT msg) {
  return msg == WM_COMMAND || msg == WM_NOTIFY || msg == WM_DISKLIST_DBLCLK || msg == WM_DISKLIST_RCLICK ||
         msg == WM_DISKLIST_RETURN || msg == WM_DISKLIST_BACK || msg == WM_DISKLIST_SELCHANGE;
}
}  // namespace

// Each column other than kFileSystem yields the name; a row out of range throws.
std::wstring TestModel::GetText(int row, int column) {
  return column == kFileSystem ? m_rows.at(row).fileSystem : m_rows.at(row).name;
}

bool RecorderWnd::Create(HWND parent, const RECT& rect, DWORD style) {
  return CreateEx(0, nullptr, L"recorder", style, rect, parent, 0);
}

// Returns copies, which stay valid after Clear.
std::vector<RecorderWnd::Record> RecorderWnd::Of(UINT msg) const {
  std::vector<Record> found;
  for (const Record& record : m_records)
    if (record.msg == msg) found.push_back(record);
  return found;
}

BOOL RecorderWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_SETFOCUS) m_preTranslatedFocus.push_back(msg->hwnd);
  return FALSE;
}

LRESULT RecorderWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DRAWITEM) return CWnd::WindowProc(msg, wp, lp);
  if (!IsRecorded(msg)) return CWnd::WindowProc(msg, wp, lp);
  Record record = {msg, wp, lp, {}};
  if (msg == WM_NOTIFY) {
    // The header is copied because lp points to the sender's data, which need not outlive the
    // call. The row is read only for DLN_IMAGEDRAWN, whose structure has one; otherwise it stays
    // -1.
    record.notify = *reinterpret_cast<NMHDR*>(lp);
    if (record.notify.code == DLN_IMAGEDRAWN) record.notifyRow = reinterpret_cast<DiskListImageNotify*>(lp)->row;
  }
  m_records.push_back(record);
  return msg == WM_COMMAND ? m_commandAnswer : 0;
}

HWND TestHostWindow() {
  // Created on first use, then shared by later callers.
  static HWND host = nullptr;
  if (!host) {
    host = ::CreateWindowExW(0, CWnd::DefaultClassName(), L"controls test host",
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900, 700, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
    ::ShowWindow(host, SW_SHOW);
    PumpMessages();
  }
  return host;
}

void PumpMessages() {
  MSG msg;
  // Stops once the queue is empty; it never waits.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Each coordinate keeps its low 16 bits, so -5 travels as 0xFFFB.
LPARAM PointParam(int x, int y) { return MAKELPARAM(x, y); }
