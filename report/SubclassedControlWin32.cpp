/*
 * Routes a control's messages to an attached C++ object. SubclassWindow stores the object as a
 * window property and swaps the window procedure; SubclassProc then looks the object up for each
 * message and calls its virtual WindowProc, which can pass it on through Default. The link ends
 * with the object or the window, whichever goes first.
 */
#include "report/SubclassedControl.h"

namespace {

const wchar_t kObjectProperty[] = L"VzReportControl";

}  // namespace

CSubclassedControl::~CSubclassedControl() {
    Detach();
}

bool CSubclassedControl::SubclassDlgItem(int id, HWND dialog) {
    return SubclassWindow(GetDlgItem(dialog, id));
}

bool CSubclassedControl::SubclassWindow(HWND window) {
    // One object per window and one window per object: a second attach changes nothing.
    if (window == nullptr || hwnd_ != nullptr || FromHandle(window) != nullptr)
        return false;
    hwnd_ = window;
    // Set before the swap, so SubclassProc can find the object from its first message.
    SetPropW(window, kObjectProperty, this);
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSubclassedControl::SubclassProc)));
    OnAttached();
    return true;
}

CSubclassedControl* CSubclassedControl::FromHandle(HWND window) {
    return window == nullptr ? nullptr : static_cast<CSubclassedControl*>(GetPropW(window, kObjectProperty));
}

bool CSubclassedControl::OnReflectedNotify(NMHDR*, LRESULT&) {
    return false;
}

bool CSubclassedControl::OnReflectedCommand(WORD) {
    return false;
}

LRESULT CSubclassedControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

LRESULT CSubclassedControl::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(original_, hwnd_, message, wParam, lParam);
}

void CSubclassedControl::Detach() {
    if (hwnd_ == nullptr)
        return;
    if (IsWindow(hwnd_)) {
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        RemovePropW(hwnd_, kObjectProperty);
    }
    // Makes a later Detach do nothing, as when the destructor runs after the window is gone.
    hwnd_ = nullptr;
}

LRESULT CALLBACK CSubclassedControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CSubclassedControl* control = FromHandle(window);
    if (control == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // The last message a window receives. The original procedure handles it before the link is
    // cut, and WindowProc overrides do not see it.
    if (message == WM_NCDESTROY) {
        const LRESULT result = control->Default(message, wParam, lParam);
        control->Detach();
        return result;
    }
    return control->WindowProc(message, wParam, lParam);
}
