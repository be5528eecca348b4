#include <windows.h>
#include <commctrl.h>

#include "report/Dlg.h"
#include "report/ErrorReport.h"
#include "report/ReportMessages.h"

namespace {

// The crashed wizard still holds its dump and the supervisor its log for a
// moment; the report looks for them after this pause.
constexpr DWORD kSettleMilliseconds = 2000;

}  // namespace

void RunErrorReport() {
    XHyperLinkClickedMessage();
    XListCtrlCheckboxClickedMessage();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);

    Sleep(kSettleMilliseconds);
    CDlg dialog;
    dialog.DoModal(nullptr);
}
