/*
 * Runs the wizard's last page, from laying out its controls to reporting how a conversion ended. A
 * click on Next goes through StartConversion, which either puts an earlier conversion back on the
 * window's own thread or hands the work to a worker thread. The worker reports by sending
 * messages, which WindowProc handles on the window's thread, and through a status string kept
 * under a lock that painting copies. WM_CONVERSION_DONE ends the run: the result is shown, m_busy
 * falls and Next becomes the way back to the start page. Until then m_busy must hold, because the
 * worker keeps using the page.
 */
#include "ui/pages/ExecuteProgressPage.h"

#include <commctrl.h>
#include <richedit.h>

#include <ctime>

#include "common/PrintableText.h"
#include "common/SimpleException.h"
#include "process/ModuleFolder.h"
#include "process/UserMessage.h"
#include "ui/controls/ChromeDrawing.h"
#include "ui/controls/CommandIds.h"
#include "ui/controls/PageOwner.h"
#include "ui/controls/window/BufferDC.h"
#include "ui/controls/window/GdiObject.h"
#include "ui/controls/window/Gradient.h"
#include "ui/controls/window/WaitCursor.h"
#include "ui/pages/ConversionTexts.h"
#include "ui/pages/ConvertWorkers.h"
#include "ui/pages/PagesResource.h"
#include "ui/pages/UndoTexts.h"
#include "ui/pages/VolumePutBack.h"
#include "ui/pages/WorkerOutcome.h"

namespace {

// Sent by the worker so that the bar moves on the window's own thread:
// wParam is the new position.
const UINT kMsgSetProgress = WM_USER + 0x902;
// Sent by the worker to start (wParam 1) or stop (0) the elapsed-time clock.
const UINT kMsgElapsedClock = WM_USER + 0x903;

const COLORREF kPageColour = RGB(231, 235, 239);
const int kIconSize = 16;
// Four lines of 19 make up the 76 pixels from +16 to +92 in NotesAreaRect, so the two change
// together.
const int kNoteLineHeight = 19;

const wchar_t kTitleToFat32[] = L"Convert NTFS to FAT32";
const wchar_t kTitleToNtfs[] = L"Convert FAT to NTFS";
// The notes area holds four lines.
const wchar_t* const kNotesToFat32[] = {
    L"Note:",
    L"    It is recommended to check this volume using \x2018" L"chkdsk\x2019 command before converting.",
    L"    The volume cannot be accessed when it is being converted.",
    kPutBackNote,
};
const wchar_t* const kNotesToNtfs[] = {
    L"Note:",
    L"    Convert FAT/FAT32 to NTFS using the built-in disk tool in Windows.",
    L"    Cluster size of this volume will be changed to 512 byte after converting to NTFS. (Windows rule)",
};
// Shown when a worker's failure could not even be copied to the page.
const wchar_t kOutOfMemory[] = L"There was not enough memory.";

// The rich edit classes by library, newest first; a plain EDIT box only
// where none of them loads.
struct RichEditLibrary {
  const wchar_t* dll;
  const wchar_t* windowClass;
};
const RichEditLibrary kRichEditLibraries[] = {
    {L"Msftedit.dll", L"RICHEDIT50W"},
    {L"Riched20.dll", L"RichEdit20W"},
};

// Wall-clock seconds: a clock set back during a run makes the difference negative, which
// ElapsedTimeText shows as 00:00:00.
int64_t Now() { return static_cast<int64_t>(::time(nullptr)); }

// Pure green in the bitmap becomes transparent. The image list keeps its own copy of the pixels,
// so the bitmap is deleted whether or not adding it worked. Null on failure, and OnPaint then
// draws no icon.
HIMAGELIST LoadPageIcon() {
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                     MAKEINTRESOURCEW(IDB_PAGE_ICON), IMAGE_BITMAP,
                                                     0, 0, LR_CREATEDIBSECTION));
  if (!bitmap) return nullptr;
  HIMAGELIST list = ::ImageList_Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, 1, 0);
  if (list && ::ImageList_AddMasked(list, bitmap, RGB(0, 255, 0)) < 0) {
    ::ImageList_Destroy(list);
    list = nullptr;
  }
  ::DeleteObject(bitmap);
  return list;
}

}  // namespace

// Owner direction 0 means NTFS to FAT32, which is also taken when there is no owner.
CExecuteProgressPage::CExecuteProgressPage(IPageOwner* owner, wchar_t driveLetter,
                                           const std::wstring& label, long long totalSize,
                                           long long freeSize)
    : m_driveLetter(driveLetter),
      m_label(label),
      m_totalSize(totalSize),
      m_freeSize(freeSize),
      m_direction(owner ? owner->Direction() == 0 : true) {
  SetPageOwner(owner);
  ::InitializeCriticalSection(&m_statusLock);
}

CExecuteProgressPage::~CExecuteProgressPage() {
  // The window goes first, while this object is still whole: messages sent during its destruction
  // may still need the font, the icon and the lock.
  DestroyWindow();
  if (m_font) ::DeleteObject(m_font);
  if (m_icon) ::ImageList_Destroy(m_icon);
  ::DeleteCriticalSection(&m_statusLock);
}

std::wstring CExecuteProgressPage::HeaderTitle() const {
  return m_direction ? kTitleToFat32 : kTitleToNtfs;
}

int CExecuteProgressPage::OnCreate(CREATESTRUCTW*) {
  // The font must exist before CreateOutputBox, which gives it to the box.
  m_font = CreateTahomaFont(12, 400);
  m_icon = LoadPageIcon();
  m_header.Create(HeaderTitle().c_str(),
                  m_direction
                      ? L"The program will convert this volume to FAT32, please click 'Convert' button."
                      : L"The program will convert this volume to NTFS, please click 'Convert' button.",
                  this);
  m_buttons.Create(this);
  ::SetWindowTextW(m_buttons.m_next.m_hWnd, L"Convert >");
  m_buttons.m_next.SetTooltipText(m_direction ? L"Click to convert NTFS to FAT32."
                                              : L"Click to convert FAT/FAT32 to NTFS.");
  CreateOutputBox();
  // The box and the bar start with empty rectangles; OnSize places them.
  const RECT none = {};
  // Created without WS_VISIBLE: the bar lies over the notes, so it stays hidden until ShowRunning
  // shows it, and in the NTFS direction it is never shown.
  m_progressBar.CreateEx(0, PROGRESS_CLASSW, nullptr, WS_CHILD, none, m_hWnd, 0);
  // The same 0 to 100 that ProgressPosition yields, so the bar's position can be printed as the
  // percentage.
  m_progressBar.SendMessage(PBM_SETRANGE32, 0, 100);
  return 0;
}

void CExecuteProgressPage::CreateOutputBox() {
  const DWORD style =
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL;
  const RECT none = {};
  for (const RichEditLibrary& library : kRichEditLibraries) {
    // The library registers the window class, so it has to stay loaded for as long as the box
    // exists. A library that loads but whose class cannot be created leads on to the next entry.
    if (!::LoadLibraryW(library.dll)) continue;
    if (m_outputBox.CreateEx(0, library.windowClass, nullptr, style, none, m_hWnd, IDC_OUTPUT_BOX)) {
      m_outputBoxClass = library.windowClass;
      m_outputBox.SendMessage(EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));
      break;
    }
  }
  if (!m_outputBox.m_hWnd &&
      m_outputBox.CreateEx(0, L"EDIT", nullptr, style, none, m_hWnd, IDC_OUTPUT_BOX))
    m_outputBoxClass = L"EDIT";
  m_outputBox.SetFont(m_font);
  const std::wstring details =
      DetailsBlockText(HeaderTitle(), m_driveLetter, ShowControls(m_label), m_totalSize, m_freeSize);
  ::SetWindowTextW(m_outputBox.m_hWnd, details.c_str());
}

// The lower part is measured up from the bottom edge. With cy = 500 the box ends at 374, the bar
// runs from 380 to 409, the progress line from 415 to 431, the status area from 431 to 472, and
// the notes from 390 to 466, across the place of the bar.
void CExecuteProgressPage::OnSize(UINT, int cx, int cy) {
  m_buttons.Layout(cx, cy);
  const int headerHeight = CDlgHeader::kHeight;
  m_header.MoveWindow(0, 0, cx, headerHeight);
  const int boxTop = headerHeight + 6;
  m_outputBox.MoveWindow(kIconSize + 8, boxTop, cx - kIconSize - 14, cy - boxTop - 126);
  m_progressBar.MoveWindow(6, cy - 120, cx - 12, 29);
  Invalidate();
}

// Taken from the bar's rectangle, which OnSize sets even while the bar is hidden.
RECT CExecuteProgressPage::ProgressLineRect() const {
  const RECT bar = m_progressBar.GetRectInParent();
  return RECT{bar.left, bar.bottom + 6, bar.right, bar.bottom + 22};
}

RECT CExecuteProgressPage::StatusAreaRect() const {
  const RECT bar = m_progressBar.GetRectInParent();
  return RECT{bar.left, bar.bottom + 22, bar.right, bar.bottom + 63};
}

RECT CExecuteProgressPage::NotesAreaRect() const {
  const RECT box = m_outputBox.GetRectInParent();
  return RECT{6, box.bottom + 16, box.right, box.bottom + 92};
}

// Returns a copy, so that the lock is not held while the text is drawn and the worker can replace
// the string meanwhile.
std::wstring CExecuteProgressPage::StatusText() {
  ::EnterCriticalSection(&m_statusLock);
  std::wstring copy = m_statusText;
  ::LeaveCriticalSection(&m_statusLock);
  return copy;
}

void CExecuteProgressPage::OnPaint() {
  PaintDC paint(m_hWnd);
  CBufferDC buffer(paint);
  HDC dc = buffer.Dc();
  const RECT client = GetClientRect();
  // OnEraseBkgnd paints nothing, so the whole client area has to be filled here.
  FillSolid(dc, client, kPageColour);

  SelectGuard font(dc, m_font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));

  RECT status = StatusAreaRect();
  FillSolid(dc, status, kPageColour);
  const std::wstring statusText = StatusText();
  // Engine messages run to several sentences: wrap them within the area
  // (breaking a word longer than the line, such as a path), which clips.
  ::DrawTextW(dc, statusText.c_str(), -1, &status, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL);

  RECT progressLine = ProgressLineRect();
  FillSolid(dc, progressLine, kPageColour);

  DrawSoftFrame(m_outputBox, dc);

  if (ShowsNotes()) {
    DrawNotes(dc);
  } else {
    // The bar itself is the only place where the position is kept, so the line and the bar agree.
    const int position = static_cast<int>(m_progressBar.SendMessage(PBM_GETPOS));
    const std::wstring line = ProgressLineText(m_currentTime - m_startTime, position);
    ::DrawTextW(dc, line.c_str(), -1, &progressLine, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }

  if (m_icon) ::ImageList_Draw(m_icon, 0, dc, 2, 52, ILD_TRANSPARENT);
}

void CExecuteProgressPage::DrawNotes(HDC dc) const {
  const RECT box = m_outputBox.GetRectInParent();
  const wchar_t* const* notes = m_direction ? kNotesToFat32 : kNotesToNtfs;
  const size_t count = m_direction ? sizeof(kNotesToFat32) / sizeof(kNotesToFat32[0])
                                   : sizeof(kNotesToNtfs) / sizeof(kNotesToNtfs[0]);
  // The same offset as in NotesAreaRect; ShowRunning invalidates that area to make these lines
  // disappear.
  int top = box.bottom + 16;
  for (size_t i = 0; i < count; ++i, top += kNoteLineHeight) {
    RECT line = {6, top, box.right, top + kNoteLineHeight};
    ::DrawTextW(dc, notes[i], -1, &line, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
}

LRESULT CExecuteProgressPage::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CONVERSION_DONE:
      // The page takes over the failure object carried in lParam; OnConversionDone deletes it.
      OnConversionDone(wp == kWorkerFailed, reinterpret_cast<SimpleException*>(lp));
      return 0;
    case kMsgSetProgress:
      m_progressBar.SendMessage(PBM_SETPOS, wp);
      InvalidateRect(ProgressLineRect());
      return 0;
    case kMsgElapsedClock:
      if (wp) {
        // Both times start equal, so the line begins at 00:00:00. Stopping the clock leaves them
        // alone, and the elapsed time stays readable afterwards.
        m_startTime = m_currentTime = Now();
        ::SetTimer(m_hWnd, TIMER_ELAPSED, 1000, nullptr);
      } else {
        ::KillTimer(m_hWnd, TIMER_ELAPSED);
      }
      return 0;
    case WM_TIMER:
      if (wp == TIMER_ELAPSED) {
        OnElapsedTick();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // Only the plain EDIT fallback asks: a read-only edit is grey unless
      // its parent gives it white.
      if (reinterpret_cast<HWND>(lp) == m_outputBox.m_hWnd)
        return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
      break;
    default:
      break;
  }
  return CBasePage::WindowProc(msg, wp, lp);
}

// The worker waits in SendMessage until the window's thread has moved the bar, so that thread must
// never block waiting for the worker. A fraction of 0.256 is sent as position 25.
void CExecuteProgressPage::SetProgress(float fraction) {
  ::SendMessageW(m_hWnd, kMsgSetProgress, static_cast<WPARAM>(ProgressPosition(fraction)), 0);
}

// Called on the worker thread: it stores the text, null counting as empty, and only asks for a
// repaint, which the window's thread does later.
void CExecuteProgressPage::SetStatusText(const wchar_t* text) {
  ::EnterCriticalSection(&m_statusLock);
  m_statusText = text ? text : L"";
  ::LeaveCriticalSection(&m_statusLock);
  const RECT status = StatusAreaRect();
  ::InvalidateRect(m_hWnd, &status, FALSE);
}

void CExecuteProgressPage::StartElapsedClock() { ::SendMessageW(m_hWnd, kMsgElapsedClock, 1, 0); }

// The worker calls this before it posts its outcome, so the clock has stopped by the time the
// result box opens.
void CExecuteProgressPage::StopElapsedClock() { ::SendMessageW(m_hWnd, kMsgElapsedClock, 0, 0); }

void CExecuteProgressPage::OnElapsedTick() {
  m_currentTime = Now();
  InvalidateRect(ProgressLineRect());
}

// For NTFS to FAT32 this runs twice, from StartConversion and again from the worker; each step
// only sets a state, so the repeat changes nothing.
void CExecuteProgressPage::ShowRunning() {
  m_busy = true;
  ::EnableWindow(m_buttons.m_back.m_hWnd, FALSE);
  ::EnableWindow(m_buttons.m_next.m_hWnd, FALSE);
  if (m_direction) {
    ::ShowWindow(m_progressBar.m_hWnd, SW_SHOW);
    const RECT notes = NotesAreaRect();
    ::InvalidateRect(m_hWnd, &notes, FALSE);
  }
}

BOOL CExecuteProgressPage::OnCommand(WPARAM wp, LPARAM lp) {
  const UINT id = LOWORD(wp);
  if (id == ID_WIZARD_NEXT) {
    // While the worker runs the page must stay: it is the worker's sink.
    if (m_busy) return TRUE;
    if (!m_started) {
      StartConversion();
    } else if (IPageOwner* owner = GetPageOwner()) {
      // No member may be touched after this call.
      owner->ReturnToRoot();  // destroys this page
    }
    return TRUE;
  }
  if (id == ID_WIZARD_BACK && m_busy) return TRUE;
  return CBasePage::OnCommand(wp, lp);
}

void CExecuteProgressPage::StartConversion() {
  // False means that there is nothing to put back or that the user declined, and the system's tool
  // is started instead.
  if (!m_direction && PutBackInstead()) return;
  // m_busy has to be up before the worker exists, or a second click could start another one.
  ShowRunning();
  if (m_direction)
    StartConvertToFat32Worker(this);
  else
    StartConvertToNtfsWorker(this, m_driveLetter);
  // From here on ShowsNotes is false for NTFS to FAT32. A thread that could not be started also
  // reports by a posted message, which is handled after this, so the page still ends in its
  // finished state.
  m_started = true;
}

HWND CExecuteProgressPage::MessageOwner() const {
  IPageOwner* owner = GetPageOwner();
  return owner ? owner->PageFrame() : m_hWnd;
}

int CExecuteProgressPage::ShowMessage(const wchar_t* text, UINT type) {
  return ShowUserMessage(text, ApplicationName(), type, MessageOwner());
}

bool CExecuteProgressPage::CanClose() {
  if (!m_busy) return true;
  ShowMessage(L"Convering is executing, please don't close.", MB_OK);
  return false;
}

// The page stays busy while the result box is open, so closing it or clicking Next is still
// refused. The failure is deleted last because the box shows its text.
void CExecuteProgressPage::OnConversionDone(bool failed, SimpleException* failure) {
  if (!failed) {
    InvalidateRect(ProgressLineRect());
    ShowMessage(L"Converting is successful!", MB_OK | MB_ICONINFORMATION);
  } else {
    const bool told = failure && !failure->message.empty();
    ShowMessage(told ? failure->message.c_str() : kOutOfMemory, MB_OK | MB_ICONERROR);
  }
  ShowFinished();
  delete failure;
}

// m_started stays true after success and failure alike, so the next click on Next leaves the page
// instead of converting again.
void CExecuteProgressPage::ShowFinished() {
  m_busy = false;
  ::EnableWindow(m_buttons.m_back.m_hWnd, TRUE);
  ::EnableWindow(m_buttons.m_next.m_hWnd, TRUE);
  ::SetWindowTextW(m_buttons.m_next.m_hWnd, L"Finish !");
  m_buttons.m_next.SetTooltipText(L"The converting is end, clicking return to start page.");
}

// A volume converted by this program and not written to since is put back
// bit for bit from the undo data in it, which the system's tool cannot do:
// the user chooses. Both run on the window's thread under the wait cursor;
// the undo data is what the conversion overwrote, not the whole volume.
bool CExecuteProgressPage::PutBackInstead() {
  {
    // The inner block ends the wait cursor before the question is asked.
    WaitCursor wait;
    if (!PutBackFits(m_driveLetter)) return false;
  }
  const std::wstring question = PutBackInsteadQuestion(m_driveLetter);
  if (ShowMessage(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  m_started = true;
  // ShowRunning is not used here, so the flag is set by hand; OnCommand and CanClose then refuse
  // whatever arrives before ShowFinished.
  m_busy = true;
  ::EnableWindow(m_buttons.m_back.m_hWnd, FALSE);
  ::EnableWindow(m_buttons.m_next.m_hWnd, FALSE);
  TellPutBackOutcome(PutNtfsVolumeBack(m_driveLetter, MessageOwner()), MessageOwner());
  ShowFinished();
  // True whatever the outcome of the put-back was: the system's tool does not run after it.
  return true;
}
