#pragma once
#include <string>

class IListModel;

// How a column's cell value is fetched from the model, shown and compared.
enum ColumnType {
  ColumnText = 0,        // GetText; compared code unit by code unit
  ColumnSize = 1,        // GetInt64 shown by FormatSize
  ColumnFileSystem = 2,  // GetFileSystemCode shown by FileSystemTypeName
  ColumnCustom = 3,      // GetCustomValue through the column's formatter
  ColumnNumber = 4,      // GetFlags shown as a decimal number
  ColumnTime = 5,        // GetTime shown as local time
  ColumnCheckboxes = 6,  // labels with check boxes; not drawn or sorted here
};

// Text and order of custom values (type 3 columns).
class IColumnFormatter {
 public:
  virtual ~IColumnFormatter() = default;
  // Negative, zero or positive as a is below, equal to or above b.
  virtual int Compare(int a, int b) const = 0;
  virtual std::wstring Text(int value) const = 0;
};

// One column of the list. Where it stands on screen, how wide it is now and
// whether it shows belong to its header button.
struct ListColumn {
  int x = 0;      // left edge in content coordinates when inserted
  int width = 0;  // at least kMinColumnWidth
  int id = 0;     // index in the list's columns; the model's column argument
  int type = ColumnText;
  std::wstring title;
  bool lineLimit = false;  // wrap within the cell instead of one line
  const IColumnFormatter* formatter = nullptr;
};

const int kMinColumnWidth = 30;

// The text a cell of this column shows for a model row.
std::wstring ColumnCellText(IListModel& model, const ListColumn& column, int row);
// Three-way comparison of two model rows' sort keys in this column (0 for a
// column without a key).
int CompareColumnKeys(IListModel& model, const ListColumn& column, int a, int b);
