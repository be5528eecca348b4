#pragma once
#include <windows.h>

#include <string>

// Hands a prepared mail to the user's mail program through Simple MAPI
// (MAPI32.DLL, loaded now): subject, note text, one recipient (the support
// address) and the archive as attachment when archivePath is not empty. The
// mail program shows it for the user to send. True when MAPISendMail
// answered success.
bool SendReportMail(const std::wstring& subject, const std::wstring& note, HWND parent,
                    const std::wstring& archivePath);
