/*
 * Builds the list of volumes that the user may choose for a conversion. Each drive letter in the
 * system's mask goes through a chain of tests: raw access, volume information, the file-system
 * filter and the system folder's letter. What passes is added to the model with its sizes. The
 * system calls are reached through a table of function pointers, so the selection itself depends
 * on no real drive.
 */
#include "ui/pages/EnumerateVolumes.h"

#include "common/WinFormat.h"
#include "process/Log.h"
#include "ui/pages/VolumeListModel.h"
#include "ui/pages/VolumeListPage.h"

namespace {
const DWORD kNameCapacity = 260;

DWORD SystemLogicalDrives() { return ::GetLogicalDrives(); }

bool SystemOpensRaw(wchar_t letter) {
  // Only a test of access: a drive we could not lock later is no use.
  const std::wstring path = FormatW(L"\\\\.\\%c:", letter);
  HANDLE volume = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
  // A letter that cannot be opened for both reading and writing is left out of the list without a
  // log line.
  if (volume == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(volume);
  return true;
}

bool SystemVolumeInformation(wchar_t letter, std::wstring* label, std::wstring* fileSystem,
                             DWORD* error) {
  const std::wstring root = FormatW(L"%c:\\", letter);
  wchar_t labelBuffer[kNameCapacity] = {};
  wchar_t nameBuffer[kNameCapacity] = {};
  if (!::GetVolumeInformationW(root.c_str(), labelBuffer, kNameCapacity, nullptr, nullptr,
                               nullptr, nameBuffer, kNameCapacity)) {
    *error = ::GetLastError();
    return false;
  }
  *label = labelBuffer;
  *fileSystem = nameBuffer;
  return true;
}

wchar_t SystemFolderLetter() {
  wchar_t folder[MAX_PATH] = {};
  // The letter is zero when the call fails, and since zero equals no drive letter, no volume is
  // then held back as the system's.
  return ::GetSystemDirectoryW(folder, MAX_PATH) ? folder[0] : L'\0';
}

bool SystemDiskSpace(wchar_t letter, int64_t* totalBytes, int64_t* freeBytes, DWORD* error) {
  const std::wstring drive = FormatW(L"%c:", letter);
  // The first value is what the caller may use, which a quota can lower; only the total and the
  // volume's whole free space are passed on.
  ULARGE_INTEGER available = {}, total = {}, free = {};
  if (!::GetDiskFreeSpaceExW(drive.c_str(), &available, &total, &free)) {
    *error = ::GetLastError();
    return false;
  }
  *totalBytes = static_cast<int64_t>(total.QuadPart);
  *freeBytes = static_cast<int64_t>(free.QuadPart);
  return true;
}
}  // namespace

const VolumeSystem& RealVolumeSystem() {
  static const VolumeSystem real = {SystemLogicalDrives, SystemOpensRaw, SystemVolumeInformation,
                                    SystemFolderLetter, SystemDiskSpace};
  return real;
}

bool FileSystemPassesFilter(const std::wstring& fileSystem, int filter) {
  // Only the first four characters are compared, and a shorter or empty name simply compares
  // unequal.
  if (filter == 1) return fileSystem.compare(0, 4, L"NTFS") == 0;
  return fileSystem.compare(0, 3, L"FAT") == 0 || fileSystem.compare(0, 5, L"FAT32") == 0;
}

void EnumerateVolumes(CVolumeListPage* page, CVolumeListModel* model) {
  EnumerateVolumesWith(RealVolumeSystem(), page->Filter(), model);
}

void EnumerateVolumesWith(const VolumeSystem& system, int filter, CVolumeListModel* model) {
  const DWORD drives = system.logicalDrives();
  const wchar_t systemLetter = system.systemFolderLetter();
  // Bit 0 stands for A, so a mask of 0x0C sets bits 2 and 3 and yields C and D.
  for (int bit = 0; bit < 32; ++bit) {
    if (!(drives & (1u << bit))) continue;
    const wchar_t letter = static_cast<wchar_t>(L'A' + bit);
    if (!system.opensRaw(letter)) continue;

    std::wstring label, fileSystem;
    DWORD error = 0;
    if (!system.volumeInformation(letter, &label, &fileSystem, &error)) {
      // A drive without a medium is normal; say nothing about it.
      if (error != ERROR_NOT_READY)
        LogWarningA("%ws, GetVolumeInformation last error %d.",
                    FormatW(L"%c:\\", letter).c_str(), static_cast<int>(error));
      continue;
    }
    if (!FileSystemPassesFilter(fileSystem, filter)) continue;
    if (letter == systemLetter) continue;

    int64_t total = 0, free = 0;
    // A volume whose size cannot be read is still listed, with both sizes at zero.
    if (!system.diskSpace(letter, &total, &free, &error)) {
      LogWarningA("GetDiskFreeSpaceEx last error, %d", static_cast<int>(error));
      total = 0;
      free = 0;
    }
    model->AddVolume(letter, label, fileSystem, total, free);
  }
}
