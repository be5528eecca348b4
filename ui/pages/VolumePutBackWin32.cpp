#include "ui/pages/VolumePutBack.h"

#include <memory>
#include <vector>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/volume/VolumeLock.h"
#include "process/Log.h"
#include "process/ModuleFolder.h"
#include "process/UserMessage.h"
#include "ui/controls/window/WaitCursor.h"
#include "ui/pages/ConversionDevice.h"
#include "ui/pages/UndoTexts.h"
#include "ui/pages/WorkerOutcome.h"

namespace {

// Sectors 0 to 15: the boot sector to the undo data's locator.
const DWORD kStartBytes = 16 * 512;

// Looking needs no lock: the volume may be mounted and in use.
class ReadOnlyVolume {
 public:
  explicit ReadOnlyVolume(wchar_t driveLetter) {
    const std::wstring path = FormatW(L"\\\\.\\%c:", driveLetter);
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    m_handle = handle == INVALID_HANDLE_VALUE ? kInvalidVolumeHandle : reinterpret_cast<VolumeHandle>(handle);
  }
  ~ReadOnlyVolume() {
    if (IsOpenVolumeHandle(m_handle)) ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
  }
  ReadOnlyVolume(const ReadOnlyVolume&) = delete;
  ReadOnlyVolume& operator=(const ReadOnlyVolume&) = delete;
  VolumeHandle Handle() const { return m_handle; }
  bool IsOpen() const { return IsOpenVolumeHandle(m_handle); }
  // Whether the sectors that hold the boot sector and the undo data's
  // locator can be read: a drive that is no disk (a folder mapped as a
  // drive, an empty card reader) is passed over without a line in the log.
  bool ReadsItsStart() const {
    std::vector<char> sectors(kStartBytes);
    DWORD read = 0;
    return IsOpen() && ::ReadFile(reinterpret_cast<HANDLE>(m_handle), sectors.data(), kStartBytes, &read, nullptr) &&
           read == kStartBytes;
  }

 private:
  VolumeHandle m_handle;
};

void RunPutBack(wchar_t driveLetter, VolumeHandle volume) {
  std::unique_ptr<CVolumeDevice> device = MakeConversionDevice(volume);
  ConversionOptions options;
  options.targetName = FormatA("%c:", static_cast<char>(driveLetter));
  options.device = device.get();
  UndoNtfsToFat32(volume, std::string(), options);
}

}  // namespace

UndoState ReadUndoState(wchar_t driveLetter) {
  ReadOnlyVolume volume(driveLetter);
  if (!volume.ReadsItsStart()) return UndoState::kNone;
  try {
    // A conversion stopped half-way is offered back only when its locator
    // leads to undo data: a lone locator may be anyone's sector.
    // Undo data that puts back FAT32 is a conversion to NTFS, the command
    // line's: its own undo puts it back.
    if (!UndoDataPutsBackNtfs(volume.Handle())) return UndoState::kNone;
    const UndoState state = FindUndoData(volume.Handle());
    if (state == UndoState::kInterrupted && !UndoDataBegins(volume.Handle())) return UndoState::kNone;
    return state;
  } catch (...) {
    return UndoState::kNone;  // nothing readable to offer
  }
}

bool PutBackFits(wchar_t driveLetter) {
  ReadOnlyVolume volume(driveLetter);
  if (!volume.ReadsItsStart()) return false;
  try {
    return UndoDataPutsBackNtfs(volume.Handle()) && UndoDataFits(volume.Handle());
  } catch (...) {
    return false;
  }
}

PutBackOutcome PutNtfsVolumeBack(wchar_t driveLetter, HWND owner) {
  WaitCursor wait;
  LogInfoA("putting back the NTFS volume %c: from its undo data", static_cast<char>(driveLetter));
  VolumeHandle volume = kInvalidVolumeHandle;
  PutBackOutcome outcome = {true, PutBackDoneText(driveLetter)};
  try {
    volume = OpenAndLockVolume(driveLetter, owner);
    if (!IsOpenVolumeHandle(volume))
      throw SimpleException(VolumeNotOpenedText(driveLetter), SimpleException::kUserMessage);
    RunPutBack(driveLetter, volume);
  } catch (...) {
    const SimpleException failure = CurrentFailure(L"Putting back the volume '%c:'", driveLetter);
    outcome = {false, PutBackFailedText(driveLetter, failure.message)};
  }
  if (IsOpenVolumeHandle(volume) && !ReleaseVolume(volume)) {
    const unsigned long error = ::GetLastError();
    LogErrorA("%c: did not close after it was put back, error %lu", static_cast<char>(driveLetter), error);
    if (outcome.restored) outcome = {false, VolumeNotClosedText(driveLetter, L"putting it back", error)};
  }
  if (outcome.restored)
    LogInfoA("%c: is the NTFS volume it was", static_cast<char>(driveLetter));
  else
    LogErrorW(L"%s", outcome.message.c_str());
  return outcome;
}

void TellPutBackOutcome(const PutBackOutcome& outcome, HWND owner) {
  ShowUserMessage(outcome.message.c_str(), ApplicationName(),
                  MB_OK | (outcome.restored ? MB_ICONINFORMATION : MB_ICONERROR), owner);
}
