#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ui/controls/ListColumn.h"
#include "ui/controls/ListModel.h"
#include "ui/controls/window/Wnd.h"

// One volume-like row with a value for every column type.
struct TestRow {
  std::wstring name;
  std::wstring fileSystem;
  int64_t total;
  int fsCode;
  int number;
  int64_t time;
  int custom;
};

// Columns of the test list, by id: the six keyed types.
enum TestColumn { kName, kFileSystem, kTotal, kFsCode, kNumber, kTime, kCustom, kColumnCount };

class TestModel : public IListModel {
 public:
  explicit TestModel(std::vector<TestRow> rows) : m_rows(std::move(rows)) {}
  int GetCount() override { return static_cast<int>(m_rows.size()); }
  std::wstring GetText(int row, int column) override;
  int64_t GetInt64(int row, int) override { return m_rows.at(row).total; }
  int GetFileSystemCode(int row, int) override { return m_rows.at(row).fsCode; }
  int GetFlags(int row, int) override { return m_rows.at(row).number; }
  int64_t GetTime(int row, int) override { return m_rows.at(row).time; }
  int GetCustomValue(int row, int) override { return m_rows.at(row).custom; }
  int GetImageIndex(int) override { return 0; }
  std::vector<TestRow> m_rows;
};

// Orders custom values numerically and shows them as "#n".
class NumberFormatter : public IColumnFormatter {
 public:
  int Compare(int a, int b) const override { return a < b ? -1 : (a > b ? 1 : 0); }
  std::wstring Text(int value) const override { return L"#" + std::to_wstring(value); }
};

// A window that records the messages it gets (and answers 0).
class RecorderWnd : public CWnd {
 public:
  struct Record {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    NMHDR notify;  // copied for WM_NOTIFY
    int notifyRow = -1;
  };
  bool Create(HWND parent, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
  std::vector<Record> Of(UINT msg) const;
  void Clear() { m_records.clear(); }
  // Messages worth recording: WM_COMMAND, WM_NOTIFY and the list's own.
  std::vector<Record> m_records;
  LRESULT m_commandAnswer = 0;
  std::vector<HWND> m_preTranslatedFocus;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// A visible top-level window to put controls on.
HWND TestHostWindow();
// Dispatches whatever is queued for this thread.
void PumpMessages();
LPARAM PointParam(int x, int y);
