#pragma once
#include <windows.h>

#include <string>

#include "report/ReportFileList.h"

// The "Send Error Report" action of the report dialog: packs the checked
// files into the archive beside the program, hands the mail to the mail
// program, and tells the user what to send by hand when it did not go.
// False when the dialog has to stay open (nothing at all to send).
bool SendErrorReport(HWND dialog, const std::wstring& programPath, const ReportFileList& entries,
                     const std::wstring& note);
