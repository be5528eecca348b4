#pragma once
#include "ui/controls/DiskListCtrlInner.h"
#include "ui/controls/window/Wnd.h"

class IListModel;

// The volume list control: a column header over a list body, rows from a
// model. The outer window only lays out its two children.
class CFSListCtrl : public CWnd {
 public:
  CFSListCtrl() = default;
  ~CFSListCtrl() override;

  bool Create(CWnd* parent, const RECT& rect, IListModel* model);
  void UseTallRows() { m_body.UseTallRows(); }
  int InsertColumn(const wchar_t* title, int type, int width) {
    return m_body.InsertColumn(title, type, width);
  }
  int GetSelectedRow() const { return m_body.GetSelectedRow(); }
  void SetModel(IListModel* model) { m_body.SetModel(model); }

  CDiskListCtrlInner& Body() { return m_body; }
  CColumnHeadCtrl& Header() { return m_body.Header(); }

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnSetFocus(HWND oldFocus) override;

 private:
  CDiskListCtrlInner m_body;
};
