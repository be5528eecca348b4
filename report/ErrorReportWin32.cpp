// Placeholder until the report dialog lands: report mode at least tells the
// user that the wizard stopped and where its log lies.
#include <windows.h>

#include "report/ErrorReport.h"

void RunErrorReport() {
    Sleep(2000);
    MessageBoxW(nullptr, L"The program stopped unexpectedly. The log file log.log lies in the program's folder.",
                nullptr, MB_OK | MB_ICONINFORMATION);
}
