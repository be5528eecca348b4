// Opens the report dialogs on the files beside this program, for
// scripts/screenshots: "report" shows the report dialog, "contents" the
// contents dialog with the first file's contents shown.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "report/Details.h"
#include "report/Dlg.h"
#include "report/ReportPaths.h"
#include "report/ReportProgram.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    const std::wstring mode = commandLine != nullptr ? commandLine : L"";
    if (mode == L"contents") {
        ReportFileList entries;
        BuildReportFileList(ModuleFolderOf(ProgramPath()), entries);
        CDetails details(entries);
        if (details.Create(nullptr) == nullptr)
            return 1;
        details.ShowFileContents(entries.size() > 1 ? 1 : 0);
        ShowWindow(details.GetSafeHwnd(), SW_SHOW);
        MSG message;
        while (IsWindow(details.GetSafeHwnd()) && GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (!IsDialogMessageW(details.GetSafeHwnd(), &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        return 0;
    }
    CDlg dialog;
    dialog.DoModal(nullptr);
    return 0;
}
