#include <wchar.h>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeLock.h"
#include "process/Log.h"
#include "ui/pages/ConvertWorkers.h"
#include "ui/pages/ExecuteProgressPage.h"

namespace {

// Converting the volume the program runs from would pull the program file
// from under itself (and the volume cannot be locked while it is mapped).
// Drive letters compare without case: "c:\" and "C:" are the same volume.
void RefuseOwnVolume(wchar_t driveLetter) {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  if (length == 0) return;
  if (towupper(path[0]) == towupper(driveLetter))
    throw SimpleException(
        FormatW(L"The program self is running on the volume '%c:' which will be converted,\n"
                L"please put VuzaZeduvu installs to other volume and try again.",
                driveLetter),
        SimpleException::kUserMessage);
}

}  // namespace

void StartConvertToFat32Worker(CExecuteProgressPage* page) {
  StartDetachedWorker(page->m_hWnd, ConvertToFat32Worker, page);
}

unsigned __stdcall ConvertToFat32Worker(void* param) {
  auto* page = static_cast<CExecuteProgressPage*>(param);
  const HWND window = page->m_hWnd;
  const wchar_t driveLetter = page->m_driveLetter;
  VolumeHandle volume = kInvalidVolumeHandle;
  bool clockRunning = false;
  SimpleException* failure = nullptr;
  try {
    RefuseOwnVolume(driveLetter);
    page->ShowRunning();
    volume = OpenAndLockVolume(driveLetter, window);
    if (!IsOpenVolumeHandle(volume))
      throw SimpleException(
          FormatW(L"Opening the volume '%c:' is failed, \n"
                  L"please try to close the programs that is running on this volume.",
                  driveLetter),
          SimpleException::kUserMessage);
    page->StartElapsedClock();
    clockRunning = true;
    ConvertNtfsToFat32(page, volume);
  } catch (const SimpleException& e) {
    // The log keeps what the message box showed, for whoever reads it later.
    LogErrorW(L"The conversion of %c: stopped: %s", driveLetter, e.message.c_str());
    page->SetStatusText(e.message.c_str());
    failure = new SimpleException(e);
  }
  if (IsOpenVolumeHandle(volume)) ReleaseVolume(volume);
  if (clockRunning) page->StopElapsedClock();
  if (!::PostMessageW(window, WM_CONVERSION_DONE, 0, reinterpret_cast<LPARAM>(failure)))
    delete failure;
  return 0;
}
