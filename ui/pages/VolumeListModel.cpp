#include "ui/pages/VolumeListModel.h"

#include "common/PrintableText.h"
#include "common/WinFormat.h"

std::wstring CVolumeListModel::GetText(int row, int column) {
  if (row < 0 || row >= GetCount()) return std::wstring();
  return column == 0 ? m_displayNames[row] : m_fileSystems[row];
}

int64_t CVolumeListModel::GetInt64(int row, int column) {
  if (row < 0 || row >= GetCount()) return 0;
  return column == 2 ? m_totalSizes[row] : m_freeSizes[row];
}

int CVolumeListModel::GetImageIndex(int) { return 0; }

void CVolumeListModel::AddVolume(wchar_t letter, const std::wstring& label,
                                 const std::wstring& fileSystem, int64_t totalSize,
                                 int64_t freeSize) {
  // A label is anyone's bytes: its control characters shown as pictures.
  m_displayNames.push_back(ShowControls(label) + FormatW(L" (%c:)", letter));
  m_fileSystems.push_back(fileSystem);
  m_totalSizes.push_back(totalSize);
  m_freeSizes.push_back(freeSize);
  m_letters.push_back(letter);
  m_labels.push_back(label);
}
