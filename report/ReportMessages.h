#pragma once
#include <windows.h>

// Registered window messages the report's helper controls send to their
// parent dialog.

// wParam: the link's control id.
UINT XHyperLinkClickedMessage();
// wParam: row, lParam: column of the check box that was clicked.
UINT XListCtrlCheckboxClickedMessage();
