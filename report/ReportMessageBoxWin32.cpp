#include "report/ReportMessageBox.h"

int ShowReportMessage(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    return MessageBoxW(owner, text, caption, type);
}
