#include "app/VuzazeduvuApp.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <clocale>
#include <cwchar>

#include "app/AppVersion.h"
#include "app/TestHooks.h"
#include "common/ShCount.h"
#include "process/CrashFilter.h"
#include "process/Log.h"
#include "process/NamedObjects.h"
#include "process/Supervisor.h"
#include "process/UserMessage.h"
#include "report/ErrorReport.h"
#include "ui/pages/InterruptedConversions.h"
#include "ui/pages/MainFrame.h"

CvuzazeduvuApp::CvuzazeduvuApp()
    : wizardInstance_(nullptr), gdiplusToken_(0), gdiplusStarted_(false), mainFrame_(nullptr) {}

bool CvuzazeduvuApp::InitInstance() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) {
        LogErrorW(L"CommandLineToArgvW failed");
        return false;
    }
    ShCount<wchar_t*, HLOCAL(WINAPI*)(HLOCAL)> arguments(argv, LocalFree);
    TestHookStart(argc, argv);

    // The supervisor starts its children with " -run" or " -report"; the
    // switch is compared exactly, case included.
    if (argc < 2) {
        SupervisorMain();
        return false;
    }
    if (std::wcscmp(argv[1], L"-run") == 0)
        return StartWizard();
    if (std::wcscmp(argv[1], L"-report") == 0) {
        if (!TestHookReplacesReport())
            RunErrorReport();
        return false;
    }
    // Nothing has chosen a log sink yet, so this lands in "DefaultLog.log"
    // in the current folder.
    LogErrorW(L"Invlidate command line param.");
    return false;
}

bool CvuzazeduvuApp::StartWizard() {
    UseSharedLog();
    wizardInstance_ = CreateMutexW(nullptr, TRUE, kWizardMutexName);
    if (wizardInstance_ && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(wizardInstance_);
        wizardInstance_ = nullptr;
        ShowUserMessage(L"This program has been running!", nullptr, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Before any window exists, so that a crash anywhere in the wizard
    // reaches the supervisor with a dump.
    InstallCrashFilter();

    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;  // all the standard classes (0xFF)
    InitCommonControlsEx(&controls);

    CWinApplication::InitInstance();

    // From here on wide log lines are converted with the user's code page.
    _wsetlocale(LC_ALL, L"");

    Gdiplus::GdiplusStartupInput gdiplusInput;
    gdiplusStarted_ = Gdiplus::GdiplusStartup(&gdiplusToken_, &gdiplusInput, nullptr) == Gdiplus::Ok;

    SetRegistryKey(L"Dorodev");

    if (!CMainFrame::RegisterWindowClass())
        return false;
    mainFrame_ = new CMainFrame();
    if (!mainFrame_->CreateAndShow(MainWindowTitle(), SW_SHOW))
        return false;
    mainWindow = mainFrame_->m_hWnd;
    TestHookWizardShown(mainWindow, wizardInstance_);
    // Before anything else is done with the volumes: a conversion cut short
    // (a power cut, a pulled cable) left one that is neither NTFS nor FAT32.
    OfferToPutBackInterruptedConversions(GetLogicalDrives(), mainWindow);
    return true;
}

int CvuzazeduvuApp::ExitInstance() {
    delete mainFrame_;
    mainFrame_ = nullptr;
    mainWindow = nullptr;
    if (gdiplusStarted_) {
        Gdiplus::GdiplusShutdown(gdiplusToken_);
        gdiplusStarted_ = false;
    }
    return CWinApplication::ExitInstance();
}
