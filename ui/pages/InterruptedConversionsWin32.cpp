#include "ui/pages/InterruptedConversions.h"

#include "common/WinFormat.h"
#include "process/Log.h"
#include "process/ModuleFolder.h"
#include "process/UserMessage.h"
#include "ui/controls/window/WaitCursor.h"
#include "ui/pages/UndoTexts.h"
#include "ui/pages/VolumePutBack.h"

namespace {

// Removable disks count too: a USB stick pulled out during its conversion
// is the likeliest volume to be left half-way. Network, optical and RAM
// drives are never converted.
bool IsLocalDisk(wchar_t driveLetter) {
  const std::wstring root = FormatW(L"%c:\\", driveLetter);
  const UINT type = ::GetDriveTypeW(root.c_str());
  return type == DRIVE_FIXED || type == DRIVE_REMOVABLE;
}

UndoState LookAt(wchar_t driveLetter) {
  // An empty card reader must not ask for a disk.
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const UndoState state = ReadUndoState(driveLetter);
  ::SetErrorMode(oldMode);
  return state;
}

}  // namespace

void OfferToPutBackInterruptedConversions(DWORD drives, HWND owner) {
  for (int bit = 0; bit < 26; ++bit) {
    if (!(drives & (1u << bit))) continue;
    const wchar_t letter = static_cast<wchar_t>(L'A' + bit);
    if (!IsLocalDisk(letter)) continue;
    UndoState state;
    {
      WaitCursor wait;
      state = LookAt(letter);
    }
    if (state != UndoState::kInterrupted) continue;
    LogWarningA("%c: holds a conversion that stopped before it finished", static_cast<char>(letter));
    const std::wstring question = InterruptedConversionQuestion(letter);
    if (ShowUserMessage(question.c_str(), ApplicationName(), MB_YESNO | MB_ICONQUESTION, owner) != IDYES) {
      LogInfoA("%c: left as it is", static_cast<char>(letter));
      continue;
    }
    TellPutBackOutcome(PutNtfsVolumeBack(letter, owner), owner);
  }
}
