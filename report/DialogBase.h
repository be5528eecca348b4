#pragma once
#include <windows.h>

// A dialog made from a template in the program's resources, run modally or
// (for previews and tests) modelessly. Notifications and commands from a
// control with an attached CSubclassedControl go to that control first.
class CDialogBase {
public:
    explicit CDialogBase(UINT templateId) : templateId_(templateId) {}
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;
    virtual ~CDialogBase();

    INT_PTR DoModal(HWND parent);
    HWND Create(HWND parent);
    HWND GetSafeHwnd() const { return hwnd_; }
    void EndDialog(INT_PTR result);

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    // True when handled.
    virtual bool OnCommand(WORD id, WORD code, HWND control);
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    HWND hwnd_ = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT templateId_;
    bool modal_ = false;
};
