#pragma once
#include <windows.h>

// The report's thin window layer: an object attached to an existing control
// window (one made from a dialog template) that sees the control's messages
// before the control's own window procedure does.
class CSubclassedControl {
public:
    CSubclassedControl() = default;
    CSubclassedControl(const CSubclassedControl&) = delete;
    CSubclassedControl& operator=(const CSubclassedControl&) = delete;
    virtual ~CSubclassedControl();

    bool SubclassDlgItem(int id, HWND dialog);
    bool SubclassWindow(HWND window);
    HWND GetSafeHwnd() const { return hwnd_; }

    // The attached object of a control window, if any.
    static CSubclassedControl* FromHandle(HWND window);

    // Notifications the control sent to its parent, handed back to the
    // control by the parent dialog (reflection). True when handled.
    virtual bool OnReflectedNotify(NMHDR* header, LRESULT& result);
    virtual bool OnReflectedCommand(WORD code);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The control's own handling.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnAttached() {}

    HWND hwnd_ = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Detach();

    WNDPROC original_ = nullptr;
};
