#pragma once
#include <cstdint>
#include <string>

// The row source of the volume list control. Row arguments are model row
// indexes, column arguments column ids. Only the row count has no default.
class IListModel {
 public:
  // A colour as GDI's RGB() packs it: 0x00BBGGRR.
  using Colour = uint32_t;

  virtual int GetCount() = 0;
  virtual bool IsGroupRow(int row);
  virtual bool ShowsFirstColumnsOnly(int row);
  virtual std::wstring GetText(int row, int column);
  virtual int64_t GetInt64(int row, int column);
  virtual int GetFileSystemCode(int row, int column);
  virtual int GetRowValue(int row);  // kept for the interface's layout; the list never asks
  virtual int GetCustomValue(int row, int column);
  virtual int GetFlags(int row, int column);
  virtual int64_t GetTime(int row, int column);
  virtual void SetFlags(int row, int column, int value);
  virtual bool IsPinned(int row);
  virtual int GetImageIndex(int row);
  virtual int GetRowCheck(int row);
  virtual void SetRowCheck(int row, int value);
  virtual Colour GetTextColor(int row, int column);
  virtual ~IListModel() = default;
};
