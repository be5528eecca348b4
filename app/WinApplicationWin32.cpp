/*
 * Carries the application object from start-up to exit code. Constructing it makes it the one
 * GetApplication returns; RunApplication then fills in the instance and name, calls InitInstance,
 * and reaches ExitInstance either directly or at the end of Run.
 */
#include "app/WinApplication.h"

#include "ui/controls/window/Wnd.h"

namespace {
CWinApplication* g_application = nullptr;

std::wstring ModuleBaseName() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off, so the fixed name is used.
    if (length == 0 || length >= MAX_PATH)
        return L"vuzazeduvu";
    std::wstring name(path, length);
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    // Only the last extension goes: "a.b.exe" becomes "a.b".
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return name;
}
}  // namespace

CWinApplication::CWinApplication()
    : instance(nullptr), mainWindow(nullptr), exitCode(0) {
    g_application = this;
}

CWinApplication::~CWinApplication() {
    if (g_application == this)
        g_application = nullptr;
}

bool CWinApplication::InitInstance() { return true; }

int CWinApplication::Run() {
    // The window a message is for, then its ancestors, may take it first
    // (the main window remembers where the focus went).
    int quitCode = 0;
    if (CWnd::RunMessageLoop(&quitCode))
        exitCode = quitCode;
    return ExitInstance();
}

int CWinApplication::ExitInstance() { return exitCode; }

void CWinApplication::SetRegistryKey(const wchar_t* maker) {
    // Needs appName, which RunApplication sets before InitInstance.
    registryKey = std::wstring(L"Software\\") + maker + L"\\" + appName;
}

CWinApplication* GetApplication() { return g_application; }

int RunApplication(CWinApplication& app, HINSTANCE instance) {
    app.instance = instance;
    app.appName = ModuleBaseName();
    if (!app.InitInstance()) {
        // The window goes first, while the objects that ExitInstance may delete still exist.
        if (app.mainWindow)
            DestroyWindow(app.mainWindow);
        return app.ExitInstance();
    }
    return app.Run();
}
