#pragma once
#include <string>

#include "report/DialogBase.h"
#include "report/ReportFileList.h"
#include "report/XColorStatic.h"
#include "report/XHyperLink.h"

// The error report dialog (template 102): apologises for the crash, takes
// the user's description, offers the report's contents and sends it.
class CDlg : public CDialogBase {
public:
    CDlg();
    ~CDlg() override;

    const ReportFileList& Entries() const { return entries_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void ChooseHandCursor();
    void TrackIconHover();
    void OnSend();

    HICON icon_ = nullptr;
    HICON programIcon_ = nullptr;
    ReportFileList entries_;
    std::wstring programPath_;
    std::wstring moduleFolder_;
    CXColorStatic banner_;
    CXColorStatic iconStatic_;
    CXColorStatic pleaseTell_;
    CXHyperLink clickHere_;
    HCURSOR handCursor_ = nullptr;
    bool handCursorOwned_ = false;
    HCURSOR previousCursor_ = nullptr;
    bool overIcon_ = false;
};
