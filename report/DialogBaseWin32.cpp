#include "report/DialogBase.h"

#include "report/SubclassedControl.h"

CDialogBase::~CDialogBase() {
    if (!modal_ && hwnd_ != nullptr && IsWindow(hwnd_))
        DestroyWindow(hwnd_);
}

INT_PTR CDialogBase::DoModal(HWND parent) {
    modal_ = true;
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), parent,
                           &CDialogBase::DialogProc, reinterpret_cast<LPARAM>(this));
}

HWND CDialogBase::Create(HWND parent) {
    modal_ = false;
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), parent,
                              &CDialogBase::DialogProc, reinterpret_cast<LPARAM>(this));
}

void CDialogBase::EndDialog(INT_PTR result) {
    if (modal_)
        ::EndDialog(hwnd_, result);
    else
        DestroyWindow(hwnd_);
}

bool CDialogBase::OnCommand(WORD id, WORD, HWND) {
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

bool CDialogBase::OnMessage(UINT, WPARAM, LPARAM, INT_PTR&) {
    return false;
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialogBase* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialogBase*>(lParam);
        dialog->hwnd_ = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    } else {
        dialog = reinterpret_cast<CDialogBase*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    if (dialog == nullptr)
        return FALSE;
    const INT_PTR result = dialog->HandleMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        dialog->hwnd_ = nullptr;
    }
    return result;
}

INT_PTR CDialogBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    if (message == WM_NOTIFY) {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        LRESULT reflected = 0;
        CSubclassedControl* control = CSubclassedControl::FromHandle(header->hwndFrom);
        if (control != nullptr && control->OnReflectedNotify(header, reflected)) {
            SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, reflected);
            return TRUE;
        }
    }
    if (message == WM_COMMAND && lParam != 0) {
        CSubclassedControl* control = CSubclassedControl::FromHandle(reinterpret_cast<HWND>(lParam));
        if (control != nullptr && control->OnReflectedCommand(HIWORD(wParam)))
            return TRUE;
    }
    INT_PTR result = FALSE;
    if (OnMessage(message, wParam, lParam, result))
        return result;
    if (message == WM_COMMAND)
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    return FALSE;
}
