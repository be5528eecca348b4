#include <wchar.h>

#include <memory>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/volume/VolumeLock.h"
#include "process/Log.h"
#include "ui/pages/ConversionDevice.h"
#include "ui/pages/ConvertWorkers.h"
#include "ui/pages/ExecuteProgressPage.h"
#include "ui/pages/UndoTexts.h"
#include "ui/pages/WorkerOutcome.h"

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

void Convert(CExecuteProgressPage* page, VolumeHandle volume) {
  // The engine keeps undo data in the volume by default.
  std::unique_ptr<CVolumeDevice> device = MakeConversionDevice(volume);
  ConversionOptions options;
  options.device = device.get();
  ConvertNtfsToFat32(page, volume, options);
}

// The status line gets the engine's sentence; the message box also says,
// for a volume left partly converted, how it is put back.
void ShowFailure(CExecuteProgressPage* page, wchar_t driveLetter, SimpleException* failure) noexcept {
  try {
    // The log keeps what the message box showed, for whoever reads it later.
    LogErrorW(L"The conversion of %c: stopped: %s", driveLetter, failure->message.c_str());
    page->SetStatusText(failure->message.c_str());
    if (failure->code == SimpleException::kPartlyConverted) failure->message += kNextStartOffersPutBack;
  } catch (...) {
    // Memory ran out; the message box still shows the sentence.
  }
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
  bool failed = false;
  SimpleException failure(L"", SimpleException::kUserMessage);
  try {
    RefuseOwnVolume(driveLetter);
    page->ShowRunning();
    volume = OpenAndLockVolume(driveLetter, window);
    if (!IsOpenVolumeHandle(volume))
      throw SimpleException(VolumeNotOpenedText(driveLetter), SimpleException::kUserMessage);
    page->StartElapsedClock();
    clockRunning = true;
    Convert(page, volume);
  } catch (...) {
    failed = true;
    failure = CurrentFailure(L"Converting the volume '%c:' to FAT32", driveLetter);
    ShowFailure(page, driveLetter, &failure);
  }
  if (IsOpenVolumeHandle(volume) && !ReleaseVolume(volume)) {
    const unsigned long error = ::GetLastError();
    LogErrorA("%c: did not close after the conversion, error %lu", static_cast<char>(driveLetter), error);
    if (!failed) {
      failed = true;
      try {
        failure = SimpleException(VolumeNotClosedText(driveLetter, L"the conversion", error),
                                  SimpleException::kUserMessage);
      } catch (...) {
        // An empty message: the page says that memory ran out.
      }
    }
  }
  if (clockRunning) page->StopElapsedClock();
  PostWorkerOutcome(window, failed ? &failure : nullptr);
  return 0;
}
