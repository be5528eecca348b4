#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

class CVolumeListModel;
class CVolumeListPage;

// The system calls behind the volume enumeration, one entry per question.
// The program uses RealVolumeSystem(); tests swap single entries.
struct VolumeSystem {
  DWORD (*logicalDrives)();
  // True when "\\.\X:" opens for reading and writing.
  bool (*opensRaw)(wchar_t letter);
  // Label and file-system name of "X:\"; on failure false and the error.
  bool (*volumeInformation)(wchar_t letter, std::wstring* label, std::wstring* fileSystem,
                            DWORD* error);
  // First character of the system folder's path.
  wchar_t (*systemFolderLetter)();
  // Total and free bytes of "X:"; on failure false and the error.
  bool (*diskSpace)(wchar_t letter, int64_t* totalBytes, int64_t* freeBytes, DWORD* error);
};
const VolumeSystem& RealVolumeSystem();

// Filter 1 takes names beginning with "NTFS", filter 0 names beginning with
// "FAT" (which covers "FAT32"); case counts.
bool FileSystemPassesFilter(const std::wstring& fileSystem, int filter);

// Fills an empty model with the page's kind of volumes, leaving out the one
// that holds the system folder.
void EnumerateVolumes(CVolumeListPage* page, CVolumeListModel* model);
void EnumerateVolumesWith(const VolumeSystem& system, int filter, CVolumeListModel* model);
