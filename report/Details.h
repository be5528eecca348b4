#pragma once
#include "report/DialogBase.h"
#include "report/ROEdit.h"
#include "report/ReportFileList.h"
#include "report/XColorStatic.h"
#include "report/XListCtrl.h"

// The report contents dialog (template 103): lists the report's files with
// a "Send" check box each, and shows a file's contents on double-click.
// "Close" writes the check boxes back into the entries' send flags.
class CDetails : public CDialogBase {
public:
    explicit CDetails(ReportFileList& entries);
    ~CDetails() override;

    // Shows the file of this row (-1: none) as text or as a hex dump.
    void ShowFileContents(int row);

    CXListCtrl& List() { return list_; }

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    void OnOK() override;

private:
    void SetUpList();
    int RowUnderMouse() const;

    ReportFileList& entries_;
    CXColorStatic banner_;
    CXListCtrl list_;
    CROEdit text_;
    HFONT textFont_ = nullptr;
};
