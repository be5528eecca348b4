#pragma once
// The application object: decides the mode from the command line and, in
// run mode, starts the wizard's window.
#include <windows.h>

#include "app/WinApplication.h"

class CMainFrame;

class CvuzazeduvuApp : public CWinApplication {
public:
    CvuzazeduvuApp();
    // True only in run mode once the main window is shown; the supervisor
    // and report modes do their work here and return false.
    bool InitInstance() override;
    int ExitInstance() override;

private:
    bool StartWizard();

    HANDLE wizardInstance_;  // held until the process ends
    ULONG_PTR gdiplusToken_;
    bool gdiplusStarted_;
    CMainFrame* mainFrame_;
};
