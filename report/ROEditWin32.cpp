#include "report/ROEdit.h"

bool CROEdit::LetsKeyThrough(WPARAM key, bool controlHeld) {
    if (key == 'C' && controlHeld)
        return true;
    // 33..45: paging, cursor keys, Insert; 91..95: Windows and menu keys;
    // 112..183: function keys, locks and browser keys. 8 (Backspace),
    // 32 (Space), 46 (Delete), letters and digits would edit.
    return key <= 7 || (key >= 9 && key <= 31) || (key >= 33 && key <= 45) || key == 47 ||
           (key >= 91 && key <= 95) || (key >= 112 && key <= 183);
}

bool CROEdit::OnReflectedCommand(WORD code) {
    return code == EN_CHANGE || code == EN_UPDATE;
}

LRESULT CROEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (!LetsKeyThrough(wParam, GetKeyState(VK_CONTROL) < 0))
            return 0;
        break;
    case WM_CHAR:
        // Characters come from keys already let through: Tab and Return
        // would still type into a multi-line box. Ctrl+C (3) copies.
        if (wParam != 3)
            return 0;
        break;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        return 0;
    default:
        break;
    }
    return Default(message, wParam, lParam);
}
