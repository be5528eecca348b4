#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/ListModel.h"

// The rows of the volume list: one per listed volume, in drive-letter order.
class CVolumeListModel : public IListModel {
 public:
  int GetCount() override { return static_cast<int>(m_letters.size()); }
  // Column 0: the display name; any other: the file-system name.
  std::wstring GetText(int row, int column) override;
  // Column 2: the total size; any other: the free size.
  int64_t GetInt64(int row, int column) override;
  // Every row shows the first picture of the disk-type strip.
  int GetImageIndex(int row) override;
  ~CVolumeListModel() override = default;

  // The display name is the label followed by " (X:)", so an unlabelled
  // volume's name begins with the space.
  void AddVolume(wchar_t letter, const std::wstring& label, const std::wstring& fileSystem,
                 int64_t totalSize, int64_t freeSize);

  std::vector<std::wstring> m_displayNames;
  std::vector<std::wstring> m_fileSystems;
  std::vector<int64_t> m_totalSizes;
  std::vector<int64_t> m_freeSizes;
  std::vector<wchar_t> m_letters;
  std::vector<std::wstring> m_labels;
};
