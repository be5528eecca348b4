/*
 * Registers each message name on the first call and keeps its number for later calls.
 */
#include "report/ReportMessages.h"

UINT XHyperLinkClickedMessage() {
    static const UINT message = RegisterWindowMessageW(L"WM_XHYPERLINK_CLICKED");
    return message;
}

UINT XListCtrlCheckboxClickedMessage() {
    static const UINT message = RegisterWindowMessageW(L"WM_XLISTCTRL_CHECKBOX_CLICKED");
    return message;
}
