// The conversion page on real windows: its texts and layout, progress from
// another thread, both directions end to end (NTFS to FAT32 on Wine drives
// backed by NTFS images, FAT to NTFS through a stand-in convert tool), and
// the page's answers to closing and to Next once it is done.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/SizeText.h"
#include "common/TextConv.h"
#include "engine/volume/VolumeDevice.h"
#include "process/ModuleFolder.h"
#include "process/UserMessage.h"
#include "tests/pages/ConversionPageSupport.h"
#include "ui/controls/CommandIds.h"
#include "ui/pages/ConversionDevice.h"
#include "ui/pages/ConversionTexts.h"
#include "ui/pages/WorkerOutcome.h"

namespace {

// Turns the screen rectangle into the parent's client coordinates, the ones the page's layout is
// given in. The RECT is passed as its two corner points.
RECT RectIn(HWND child) {
  RECT rc = {};
  ::GetWindowRect(child, &rc);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// Compares width and height rather than right and bottom, and uses EXPECT so that one wrong edge
// does not hide the others.
void ExpectRect(const RECT& rc, int left, int top, int width, int height) {
  EXPECT_EQ(rc.left, left);
  EXPECT_EQ(rc.top, top);
  EXPECT_EQ(rc.right - rc.left, width);
  EXPECT_EQ(rc.bottom - rc.top, height);
}

// Dark (text) pixels in a band of the page as drawn on the screen.
int DarkPixels(HWND page, const RECT& band) {
  ::RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The redraw above paints before it returns, so the pixels read here show the page's current
  // state.
  HDC dc = ::GetDC(page);
  int dark = 0;
  for (int y = band.top; y < band.bottom; ++y)
    for (int x = band.left; x < band.right; ++x) {
      const COLORREF c = ::GetPixel(dc, x, y);
      // Dark means that the three channels average below 128. GetPixel returns CLR_INVALID outside
      // the visible area, whose channels are all 255, so such points count as blank.
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) ++dark;
    }
  ::ReleaseDC(page, dc);
  return dark;
}

// Runs the same checks for both directions from one table. The details text is compared as a
// whole, so a changed tab, space or line break fails the test.
TEST_F(ConversionPageTest, DetailsBlockHeaderAndButtonsByDirection) {
  const long long total = 8589934592LL, free = 123456789LL;
  const struct {
    int direction;
    wchar_t letter;
    const wchar_t* label;
    const wchar_t* title;
    const wchar_t* description;
    const wchar_t* nextTip;
    bool putBackNote;  // a fourth note line: the conversion can be put back
  } kCases[] = {
      {0, L'E', L"DATA", L"Convert NTFS to FAT32",
       L"The program will convert this volume to FAT32, please click 'Convert' button.",
       L"Click to convert NTFS to FAT32.", true},
      {1, L'F', L"", L"Convert FAT to NTFS",
       L"The program will convert this volume to NTFS, please click 'Convert' button.",
       L"Click to convert FAT/FAT32 to NTFS.", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.direction);
    StandInOwner owner(c.direction);
    CExecuteProgressPage* page = owner.MakePage(c.letter, c.label, total, free);
    // An empty label leaves its line in place with nothing after the tab, as the second case
    // checks.
    const std::wstring expected = std::wstring(L"\r\n") + c.title + L" \r\n\t Drive Letter:\t" + c.letter +
                                  L" \r\n\t Volume Label:\t" + c.label + L" \r\n\t Total Size:\t" +
                                  FormatSize(total) + L" \r\n\t Free Space:\t" + FormatSize(free) +
                                  L"\r\n\r\n";
    EXPECT_EQ(WindowText(page->m_outputBox.m_hWnd), expected);
    EXPECT_EQ(page->m_outputBox.GetDlgCtrlID(), 0x6050);
    const LONG style = ::GetWindowLongW(page->m_outputBox.m_hWnd, GWL_STYLE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_STREQ(page->OutputBoxClass(), L"RICHEDIT50W") << "Msftedit loads under Wine";
    EXPECT_EQ(page->m_header.m_title, c.title);
    EXPECT_EQ(page->m_header.m_description, c.description);
    EXPECT_EQ(WindowText(page->m_buttons.m_next.m_hWnd), L"Convert >");
    EXPECT_EQ(page->m_buttons.m_next.GetTooltipText(), c.nextTip);
    EXPECT_TRUE(page->ShowsNotes());
    // The box starts at 56 and is 271 high, so with 16 more the notes start at 343. Moving the box
    // means changing this sum too.
    const int notesTop = 56 + 271 + 16;
    const RECT noteLines = {6, notesTop, 596, notesTop + 57};
    // The band from 343 to 400 holds the lines both directions show. The limit of 50 dark pixels
    // asks for real text without tying the test to a font.
    EXPECT_GT(DarkPixels(page->m_hWnd, noteLines), 50) << "the note lines are drawn";
    // Above the wizard buttons, which stand 36 pixels above the bottom.
    const RECT fourthLine = {6, notesTop + 57, 596, 453 - 36};
    // Compares two truth values, so it also fails when the fourth line shows up in the direction
    // that must not have it. The band runs from 400 to 417.
    EXPECT_EQ(DarkPixels(page->m_hWnd, fourthLine) > 50, c.putBackNote);
  }
}

// Box and bar share the right edge at 596 (24 + 572 and 6 + 590), and the bar starts six pixels
// below the box, which ends at 327.
TEST_F(ConversionPageTest, BoxAndBarOnA602By453Page) {
  StandInOwner owner(0);
  CExecuteProgressPage* page = owner.MakePage(L'E', L"", 1, 1);
  ExpectRect(RectIn(page->m_outputBox.m_hWnd), 24, 56, 572, 271);
  ExpectRect(RectIn(page->m_progressBar.m_hWnd), 6, 333, 590, 29);
  EXPECT_FALSE(::IsWindowVisible(page->m_progressBar.m_hWnd)) << "hidden until the job starts";
  PBRANGE range = {};
  // The FALSE only picks which limit is returned; the structure receives both. A range of 0 to 100
  // lets the percentage be used as the position directly.
  page->m_progressBar.SendMessage(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 100);
}

// Carries the arguments through the thread's single pointer. It lives on the test's stack, so the
// thread must end before the loop's next turn.
struct ProgressCall {
  CExecuteProgressPage* page;
  float fraction;
};

// Runs on a second thread, as the real worker does, so SetProgress has to get across to the
// window's thread.
DWORD WINAPI ReportProgress(void* param) {
  auto* call = static_cast<ProgressCall*>(param);
  call->page->SetProgress(call->fraction);
  return 0;
}

TEST_F(ConversionPageTest, ProgressFromTheWorkerThreadAndItsTexts) {
  StandInOwner owner(0);
  CExecuteProgressPage* page = owner.MakePage(L'E', L"", 1, 1);
  // Fractions are cut, not rounded: 0.999 shows 99. For 0.89999998 a product in single precision
  // would round to 90, so expecting 89 demands a wider type. Hours wrap after a day: 25 hours show
  // as 01:00:00, while 3661 seconds are 01:01:01.
  const struct {
    float fraction;
    int position;
    long long elapsed;
    const wchar_t* line;
  } kCases[] = {
      {0.5f, 50, 0, L"Elapsed Time: 00:00:00        Total Progress: 50%"},
      {0.999f, 99, 3661, L"Elapsed Time: 01:01:01        Total Progress: 99%"},
      {0.89999998f, 89, 25 * 3600, L"Elapsed Time: 01:00:00        Total Progress: 89%"},
      {1.0f, 100, 24 * 3600 - 1, L"Elapsed Time: 23:59:59        Total Progress: 100%"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.position);
    ProgressCall call = {page, c.fraction};
    // With one handle, a wait result of WAIT_OBJECT_0 + 1 means that messages are pending, and
    // WAIT_OBJECT_0 that the thread has ended. The loop below stops on the second, or when 5
    // seconds bring neither. Waiting without pumping would leave both threads stuck.
    HANDLE thread = ::CreateThread(nullptr, 0, ReportProgress, &call, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The call waits for this thread to set the bar: pump until it returns.
    while (::MsgWaitForMultipleObjects(1, &thread, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
      PumpMessages();
    ::CloseHandle(thread);
    // Checks the bar itself and then the two functions behind the number and the text, so a
    // failure tells which of them is off.
    EXPECT_EQ(page->m_progressBar.SendMessage(PBM_GETPOS), c.position);
    EXPECT_EQ(ProgressPosition(c.fraction), c.position);
    EXPECT_EQ(ProgressLineText(c.elapsed, c.position), c.line);
  }
}

// A band of the page as it stands on the screen, without repainting it first.
std::vector<COLORREF> ShownPixels(HWND page, const RECT& band) {
  HDC dc = ::GetDC(page);
  // Filled row by row, so two results for the same band can be compared as whole vectors.
  std::vector<COLORREF> pixels;
  for (int y = band.top; y < band.bottom; ++y)
    for (int x = band.left; x < band.right; ++x) pixels.push_back(::GetPixel(dc, x, y));
  ::ReleaseDC(page, dc);
  return pixels;
}

// Checks the tick in three ways: the time moves on, the line is drawn anew without a forced
// repaint, and the timer is gone after the stop.
TEST_F(ConversionPageTest, ElapsedClockTicksOnTheProgressLineAndStops) {
  StandInOwner owner(0);
  CExecuteProgressPage* page = owner.MakePage(L'E', L"", 1, 1);
  page->m_started = true;  // the progress line in place of the notes
  ::ShowWindow(page->m_progressBar.m_hWnd, SW_SHOW);
  page->StartElapsedClock();
  // Comes after the clock is started, because it counts back from the current time set by then.
  // The line thus starts at an elapsed 01:01:01, where a mistake in hours or minutes would show as
  // well.
  page->m_startTime = page->m_currentTime - 3661;
  const int64_t startedAt = page->m_currentTime;
  const RECT bar = RectIn(page->m_progressBar.m_hWnd);
  // A strip 16 pixels high, six below the bar: 368 to 384 on this page.
  const RECT line = {bar.left, bar.bottom + 6, bar.right, bar.bottom + 22};
  ::RedrawWindow(page->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Taken right after a full repaint, so a later difference can only come from what was painted
  // since.
  const std::vector<COLORREF> before = ShownPixels(page->m_hWnd, line);
  // The timer ticks once a second: wait (at most 10 s) for the clock to move.
  const DWORD start = ::GetTickCount();
  // The unsigned difference of tick counts stays right when the counter wraps. The wait of 50 ms
  // keeps the loop from spinning.
  while (page->m_currentTime == startedAt && ::GetTickCount() - start < 10000) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    PumpMessages();
  }
  // An ASSERT, since comparing the pixels means nothing if the time never moved.
  ASSERT_GT(page->m_currentTime, startedAt) << "the clock did not tick";
  ::UpdateWindow(page->m_hWnd);  // only what the tick invalidated is painted
  EXPECT_NE(ShownPixels(page->m_hWnd, line), before) << "the tick did not redraw the progress line";
  // The start was set 3661 seconds back, and at least one more has passed.
  EXPECT_GE(page->m_currentTime - page->m_startTime, 3662);
  page->StopElapsedClock();
  // KillTimer returns zero when no such timer exists, so a false result here shows that the stop
  // had already removed it.
  EXPECT_FALSE(::KillTimer(page->m_hWnd, TIMER_ELAPSED)) << "the timer still runs after the stop";
}

// Measures the drawn text by its dark pixels in three bands: the first line, the second line, and
// the strip under the area, which must stay empty whatever the text.
TEST_F(ConversionPageTest, StatusTextWrapsWithinItsArea) {
  StandInOwner owner(0);
  CExecuteProgressPage* page = owner.MakePage(L'E', L"", 1, 1);
  // The status shows while the job runs, when the progress line has taken
  // the place of the notes (whose lines would reach into the status area).
  page->m_started = true;
  const RECT bar = RectIn(page->m_progressBar.m_hWnd);
  // With the bar ending at 362 the area runs from 384 to 425, so the line bands below are 384 to
  // 398 and 400 to 414.
  const int top = bar.bottom + 22, bottom = bar.bottom + 63;
  const RECT firstLine = {bar.left, top, bar.right, top + 14};
  // Only the columns from 170 to 440 are looked at, as the dark captions of the buttons on either
  // side would be counted as text.
  const RECT secondLine = {bar.left, top + 16, bar.right, top + 30};
  // Below the area, between the wizard buttons (which overlap its foot).
  const RECT below = {170, bottom, 440, bottom + 14};
  std::wstring longMessage;
  while (longMessage.size() < 400) longMessage += L"The file 'a long name.txt' cannot be kept as it is. ";
  // The second line may come from a line break in the text, from wrapping between words, or from a
  // break inside a single word of 300 letters that has no space to wrap at.
  const struct {
    const char* why;
    std::wstring text;
    bool secondLineDrawn;
  } kCases[] = {
      {"one short line", L"Is converting NTFS to FAT32...", false},
      {"a line break", L"Opening the volume 'E:' is failed, \nplease try to close the programs.", true},
      {"a message wider than the area", longMessage, true},
      {"a word wider than the area", std::wstring(300, L'W'), true},
  };
  for (const auto& c : kCases) {
    page->SetStatusText(c.text.c_str());
    EXPECT_GT(DarkPixels(page->m_hWnd, firstLine), 10) << c.why;
    // Works both ways: the short text must leave the second line blank, and the others must reach
    // it.
    EXPECT_EQ(DarkPixels(page->m_hWnd, secondLine) > 10, c.secondLineDrawn) << c.why;
    // Exactly zero, unlike the limits above: text that is too long must be cut off at the foot of
    // the area.
    EXPECT_EQ(DarkPixels(page->m_hWnd, below), 0) << c.why << ": drawn below the status area";
  }
}

// Follows one conversion from the click to the return to the start page: controls locked, closing
// refused, a single success message, controls back.
TEST_F(ConversionPageTest, NtfsVolumeConvertsToFat32) {
  StandInOwner owner(0);
  CExecuteProgressPage* page = owner.MakePage(L'Q', L"", 64LL << 20, 32LL << 20);
  // The click is sent, not posted, so its handler has run when this returns and the state can be
  // checked at once.
  ClickNext(page);
  EXPECT_TRUE(page->m_busy);
  EXPECT_FALSE(::IsWindowEnabled(page->m_buttons.m_next.m_hWnd));
  EXPECT_FALSE(::IsWindowEnabled(page->m_buttons.m_back.m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(page->m_progressBar.m_hWnd));
  EXPECT_FALSE(page->ShowsNotes());

  // Closing is refused while it runs, and the work goes on.
  EXPECT_FALSE(page->CanClose());
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].text, L"Convering is executing, please don't close.");
  EXPECT_EQ(g_messages[0].caption, ApplicationName());
  EXPECT_EQ(g_messages[0].type, static_cast<UINT>(MB_OK));
  // Emptied so that ExpectOneMessage below counts just the message about the result.
  g_messages.clear();

  ASSERT_TRUE(WaitUntilDone(page));
  ExpectOneMessage(L"Converting is successful!", kSuccessBox);
  ExpectFinished(page);
  EXPECT_EQ(page->m_progressBar.SendMessage(PBM_GETPOS), 100);
  EXPECT_EQ(page->StatusText(), L"Converting NTFS to FAT32 is successful.");
  EXPECT_TRUE(page->CanClose());
  EXPECT_EQ(g_messages.size(), 1u) << "no refusal once done";

  // The same button now leads back to the start. The owner deletes the page during this call, so
  // the page pointer must not be used after it.
  ClickNext(page);  // "Finish !"
  EXPECT_EQ(owner.m_returnsToRoot, 1);
  // The owner has let go of the page, so its destructor will not delete it a second time.
  EXPECT_EQ(owner.m_page, nullptr);
}

// Both refusals must reach the user in full, in the message box and in the status text, and must
// leave the page finished, not stuck as busy.
TEST_F(ConversionPageTest, RefusedVolumesAreReportedAndLeftAlone) {
  // The engine's refusal of the full volume (the driving script checks that
  // its image is unchanged), and the volume the test program runs from.
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The expected text comes from outside the test, so a missing variable fails the test here
  // instead of comparing against an empty string.
  const char* refusalFile = std::getenv("VZ_NOSPACE_REFUSAL");
  ASSERT_NE(refusalFile, nullptr);
  std::string refusal;
  {
    // Wine maps drive Z: to the root of the Unix file system, so the prefix turns the script's
    // absolute path into one that fopen can use here.
    const std::string path = std::string("Z:") + refusalFile;
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    char line[256] = {};
    // Just the first line is used, up to 255 characters; the loop below strips its line ending,
    // which the message does not have.
    if (std::fgets(line, sizeof(line), file)) refusal = line;
    std::fclose(file);
    while (!refusal.empty() && (refusal.back() == '\n' || refusal.back() == '\r')) refusal.pop_back();
  }
  const struct {
    wchar_t letter;
    std::wstring message;
  } kCases[] = {
      {L'R', AnsiToWide(refusal)},
      {self[0],
       std::wstring(L"The program self is running on the volume '") + self[0] +
           L":' which will be converted,\nplease put VuzaZeduvu installs to other volume and try again."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<char>(c.letter));
    g_messages.clear();
    // A fresh owner for each case: its destructor removes the page of the case before, so no state
    // carries over.
    StandInOwner owner(0);
    CExecuteProgressPage* page = owner.MakePage(c.letter, L"", 1, 1);
    ClickNext(page);
    ASSERT_TRUE(WaitUntilDone(page));
    ExpectOneMessage(c.message, kFailureBox);
    EXPECT_EQ(page->StatusText(), c.message);
    ExpectFinished(page);
  }
}

// A volume device whose first read throws what the engine never throws
// itself: the worker must turn it into a message, not a crash.
enum class Fault { kMemory, kStandard, kOther };
// Global because the device maker is handed nothing but the volume. The test sets it before the
// click that starts the worker reading it.
Fault g_fault = Fault::kMemory;

// Replaces the read alone; everything else is inherited from the real device class.
class ThrowingDevice : public CVolumeDevice {
 public:
  explicit ThrowingDevice(VolumeHandle volume) : CVolumeDevice(volume, 0) {}
  bool ReadSectors(void*, uint64_t, uint64_t) override {
    switch (g_fault) {
      case Fault::kMemory:
        throw std::bad_alloc();
      case Fault::kStandard:
        throw std::runtime_error("test fault");
      case Fault::kOther:
        // An int does not derive from std::exception, so only a catch-all handler can stop it.
        throw 42;
    }
    // Not reached for the three faults; it gives the function a result on every path.
    return false;
  }
};

// A plain function, in the form SetConversionDeviceMaker takes.
std::unique_ptr<CVolumeDevice> MakeThrowingDevice(VolumeHandle volume) {
  return std::unique_ptr<CVolumeDevice>(new ThrowingDevice(volume));
}

// An exception that left the worker thread would end the whole program. Each kind must come out as
// one failure box, the same status text and a page that can be used again.
TEST_F(ConversionPageTest, EveryExceptionOfTheWorkEndsInAMessage) {
  const struct {
    Fault fault;
    const wchar_t* message;
  } kCases[] = {
      // Memory running out while the volume is read: the engine says so
      // itself, and that nothing was written.
      {Fault::kMemory,
       L"There was not enough memory to read and plan the conversion of the volume. Nothing was written."},
      {Fault::kStandard, L"Converting the volume 'Q:' to FAT32 stopped because of an internal error (test fault)."},
      {Fault::kOther, L"Converting the volume 'Q:' to FAT32 stopped because of an unknown internal error."},
  };
  // Stays in force for all pages until it is reset with nullptr below. Left in place, it would
  // make the conversions of later tests fail too.
  SetConversionDeviceMaker(MakeThrowingDevice);
  for (const auto& c : kCases) {
    SCOPED_TRACE(WideToAnsi(c.message));
    g_messages.clear();
    // Set before the click, as the worker may read at any moment after it.
    g_fault = c.fault;
    StandInOwner owner(0);
    CExecuteProgressPage* page = owner.MakePage(L'Q', L"", 1, 1);
    ClickNext(page);
    ASSERT_TRUE(WaitUntilDone(page));
    ExpectOneMessage(c.message, kFailureBox);
    EXPECT_EQ(page->StatusText(), c.message);
    ExpectFinished(page);
  }
  SetConversionDeviceMaker(nullptr);

  // A failure that could not even be copied for the page.
  g_messages.clear();
  StandInOwner owner(0);
  // No conversion is started here: the end message is sent by hand with no text attached.
  // SendMessage returns after the page has handled it, so nothing has to be waited for.
  CExecuteProgressPage* page = owner.MakePage(L'Q', L"", 1, 1);
  ::SendMessageW(page->m_hWnd, WM_CONVERSION_DONE, kWorkerFailed, 0);
  ExpectOneMessage(L"There was not enough memory.", kFailureBox);
  ExpectFinished(page);
}

// Runs the tool twice, changing the label, the exit code and whether a second question is asked.
// The result box must follow the exit code, and the output must show how each question was
// answered.
TEST_F(ConvertToolTest, ToolOutputLabelAnswerAndExitCode) {
  const struct {
    const wchar_t* why;
    const wchar_t* label;
    const wchar_t* exitCode;
    bool second;
    const wchar_t* message;
    UINT box;
    const wchar_t* tail;  // the box ends with this
  } kCases[] = {
      {L"labelled, success", L"DATA", L"0", false, L"Converting is successful!", kSuccessBox,
       L"label answer: [DATA]\r\nConversion complete\r\n"},
      {L"unlabelled, second question meets the end of input, failure", L"", L"1", true,
       L"The converting is failed, more detail see the description in the Text Box.", kFailureBox,
       L"label answer: []\r\nConvert lost chains to files (Y/N)? \r\nend of input\r\nConversion complete\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(WideToAnsi(c.why));
    g_messages.clear();
    // Environment changes must come before the click, as the tool gets its copy when it is
    // started. The tool's folder goes in front of the old PATH, so it is found before any other
    // convert.
    UseTool(true);
    ::SetEnvironmentVariableW(L"FAKE_CONVERT_EXIT", c.exitCode);
    ::SetEnvironmentVariableW(L"FAKE_CONVERT_SECOND", c.second ? L"1" : nullptr);
    StandInOwner owner(1);
    CExecuteProgressPage* page = owner.MakePage(L'K', c.label, 1 << 30, 1 << 29);
    // Kept from before the start, so that the tool's own output can be cut out of the box
    // afterwards.
    const std::wstring details = WindowText(page->m_outputBox.m_hWnd);
    ClickNext(page);
    EXPECT_FALSE(::IsWindowEnabled(page->m_buttons.m_next.m_hWnd));
    EXPECT_FALSE(::IsWindowEnabled(page->m_buttons.m_back.m_hWnd));
    ASSERT_TRUE(WaitUntilDone(page));
    ExpectOneMessage(c.message, c.box);
    ExpectFinished(page);
    EXPECT_TRUE(page->ShowsNotes()) << "the notes stay in this direction";
    EXPECT_EQ(page->StatusText(), L"") << "no status text in this direction";

    const std::wstring box = WindowText(page->m_outputBox.m_hWnd);
    // An ASSERT, because substr below throws when the box holds less text than the details.
    ASSERT_EQ(box.compare(0, details.size(), details), 0) << "the tool's output follows the details";
    const std::wstring output = box.substr(details.size());
    // Position 0 means that the output begins with this line, with nothing between it and the
    // details.
    EXPECT_EQ(output.find(L"command line: convert K: /FS:NTFS /X\r\n"), 0u) << WideToAnsi(output);
    EXPECT_NE(output.find(L"Enter current volume label for drive X: "), std::wstring::npos);
    const std::wstring tail = c.tail;
    // Guards the subtraction below: the sizes are unsigned, and a shorter output would wrap to a
    // huge start position.
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail) << WideToAnsi(output);
  }
}

TEST_F(ConvertToolTest, LongChunkIsCutAndMissingToolIsReported) {
  UseTool(true);
  ::SetEnvironmentVariableW(L"FAKE_CONVERT_LONG", L"10000");
  {
    // The block ends the first page and its owner before the second half builds its own.
    StandInOwner owner(1);
    CExecuteProgressPage* page = owner.MakePage(L'K', L"", 1, 1);
    const size_t details = WindowText(page->m_outputBox.m_hWnd).size();
    ClickNext(page);
    ASSERT_TRUE(WaitUntilDone(page));
    ExpectOneMessage(L"Converting is successful!", kSuccessBox);
    const std::wstring output = WindowText(page->m_outputBox.m_hWnd).substr(details);
    // The index of the first character that is not an x equals the number of them: 8191 arrive
    // although 10000 were asked for, one less than 8192.
    EXPECT_EQ(output.find_first_not_of(L'x'), 8191u);
    EXPECT_EQ(output.find(L"command line: "), 8191u) << "the next chunk follows the cut one";
  }

  g_messages.clear();
  // Restores the old PATH, without the tool's folder, so that starting it fails.
  UseTool(false);
  StandInOwner owner(1);
  CExecuteProgressPage* page = owner.MakePage(L'K', L"", 1, 1);
  ClickNext(page);
  ASSERT_TRUE(WaitUntilDone(page));
  // The text is just the name of the call that failed. The page still has to finish like after any
  // other run, so the user can close it or go back.
  ExpectOneMessage(L"CreateProcess", kFailureBox);
  ExpectFinished(page);
  EXPECT_TRUE(page->CanClose());
  ClickNext(page);
  EXPECT_EQ(owner.m_returnsToRoot, 1);
}

}  // namespace
