/*
 * Turns a model cell into display text and compares two cells of one column. Both functions switch
 * on the column type and read the same model getter for it, so sorting works on the raw value and
 * not on the displayed text. A new column type needs a case in each.
 */
#include "ui/controls/ListColumn.h"

#include <ctime>

#include "common/SizeText.h"
#include "common/WinFormat.h"
#include "ui/controls/ListModel.h"

namespace {
template <typename T>
int ThreeWay(T a, T b) {
  // Comparing instead of subtracting avoids overflow, and a 64-bit difference would not fit the
  // int result.
  return a < b ? -1 : (b < a ? 1 : 0);
}

std::wstring LocalTimeText(int64_t seconds) {
  // Zero stands for no time and gives an empty cell, not the epoch.
  if (seconds == 0) return std::wstring();
  const std::time_t when = static_cast<std::time_t>(seconds);
  // localtime returns a pointer to shared storage that a later call may overwrite, so it is
  // formatted at once. It returns null for a time it cannot convert.
  const std::tm* local = std::localtime(&when);
  if (!local) return std::wstring();
  wchar_t text[64] = {};
  std::wcsftime(text, 64, L"%Y-%m-%d %H:%M:%S", local);
  return text;
}
}  // namespace

std::wstring ColumnCellText(IListModel& model, const ListColumn& column, int row) {
  switch (column.type) {
    case ColumnText:
      return model.GetText(row, column.id);
    case ColumnSize:
      return FormatSize(model.GetInt64(row, column.id));
    case ColumnFileSystem:
      return FileSystemTypeName(model.GetFileSystemCode(row, column.id));
    case ColumnCustom:
      return column.formatter ? column.formatter->Text(model.GetCustomValue(row, column.id))
                              : std::wstring();
    case ColumnNumber:
      return FormatW(L"%d", model.GetFlags(row, column.id));
    case ColumnTime:
      return LocalTimeText(model.GetTime(row, column.id));
    default:
      return std::wstring();
  }
}

int CompareColumnKeys(IListModel& model, const ListColumn& column, int a, int b) {
  const int id = column.id;
  switch (column.type) {
    case ColumnText: {
      // std::wstring compares code unit by code unit: no locale, case counts.
      const int order = model.GetText(a, id).compare(model.GetText(b, id));
      return ThreeWay(order, 0);
    }
    case ColumnSize:
      return ThreeWay(model.GetInt64(a, id), model.GetInt64(b, id));
    case ColumnFileSystem:
      return ThreeWay(model.GetFileSystemCode(a, id), model.GetFileSystemCode(b, id));
    case ColumnCustom:
      // Without a formatter all rows tie, just as their cells are all empty.
      return column.formatter
                 ? column.formatter->Compare(model.GetCustomValue(a, id), model.GetCustomValue(b, id))
                 : 0;
    case ColumnNumber:
      return ThreeWay(model.GetFlags(a, id), model.GetFlags(b, id));
    case ColumnTime:
      return ThreeWay(model.GetTime(a, id), model.GetTime(b, id));
    default:
      return 0;
  }
}
