#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>

#include "common/ProgressInfor.h"
#include "ui/controls/BasePage.h"
#include "ui/controls/DlgHeader.h"
#include "ui/controls/WizardBtnGroup.h"

class IPageOwner;
class SimpleException;

// Posted by either worker when the conversion is over: wParam 0 on success;
// on failure wParam kWorkerFailed (WorkerOutcome.h) and lParam a heap copy of
// the SimpleException that ended the work, which the page deletes.
const UINT WM_CONVERSION_DONE = WM_USER + 0x901;
// Ticks once a second while the NTFS-to-FAT32 job runs.
const UINT_PTR TIMER_ELAPSED = 10502;
// The read-only box with the volume's details and the tool's output.
const int IDC_OUTPUT_BOX = 0x6050;

// The wizard's last page: the chosen volume's details, then the conversion
// itself on a worker thread with live progress.
class CExecuteProgressPage : public CBasePage, public IProgressInfor {
 public:
  // The direction is read from the owner (the main window) here.
  CExecuteProgressPage(IPageOwner* owner, wchar_t driveLetter, const std::wstring& label,
                       long long totalSize, long long freeSize);
  ~CExecuteProgressPage() override;

  // Called by the conversion job on the worker thread.
  void SetProgress(float fraction) override;
  void SetStatusText(const wchar_t* text) override;

  bool CanClose() override;

  // For the workers: the running state on the page's windows (busy, Back and
  // Next disabled, and for NTFS to FAT32 the progress bar in place of the
  // notes).
  void ShowRunning();
  // For the NTFS-to-FAT32 worker: starts or stops the elapsed-time clock on
  // the window's thread (a timer belongs to the thread that owns the window).
  void StartElapsedClock();
  void StopElapsedClock();

  // The note lines show until the NTFS-to-FAT32 job starts (its progress
  // line takes their place) and always in the other direction.
  bool ShowsNotes() const { return !(m_direction && m_started); }

  std::wstring StatusText();
  std::wstring HeaderTitle() const;
  // Which class the output box was made with (rich edit, or a plain EDIT
  // where no rich edit library loads).
  const wchar_t* OutputBoxClass() const { return m_outputBoxClass; }

  wchar_t m_driveLetter;
  std::wstring m_label;
  long long m_totalSize;
  long long m_freeSize;
  volatile bool m_busy = false;
  CRITICAL_SECTION m_statusLock;
  HFONT m_font = nullptr;
  HIMAGELIST m_icon = nullptr;
  CDlgHeader m_header;
  CWizardBtnGroup m_buttons;
  CWnd m_outputBox;
  CWnd m_progressBar;
  int64_t m_startTime = 0;
  int64_t m_currentTime = 0;
  std::wstring m_statusText;
  bool m_started = false;
  bool m_direction;  // true: NTFS to FAT32

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  int OnCreate(CREATESTRUCTW* cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC) override { return TRUE; }
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  void CreateOutputBox();
  void StartConversion();
  void OnConversionDone(bool failed, SimpleException* failure);
  void ShowFinished();
  // FAT to NTFS: offers to put back a volume this program converted, in
  // place of the system's tool; true when the user chose that.
  bool PutBackInstead();
  void OnElapsedTick();
  int ShowMessage(const wchar_t* text, UINT type);
  HWND MessageOwner() const;

  RECT ProgressLineRect() const;
  RECT StatusAreaRect() const;
  RECT NotesAreaRect() const;
  void DrawNotes(HDC dc) const;

  const wchar_t* m_outputBoxClass = L"";
};
