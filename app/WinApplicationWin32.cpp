#include "app/WinApplication.h"

#include "ui/controls/window/Wnd.h"

namespace {
CWinApplication* g_application = nullptr;

std::wstring ModuleBaseName() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return L"vuzazeduvu";
    std::wstring name(path, length);
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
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
    MSG message;
    for (;;) {
        BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            exitCode = static_cast<int>(message.wParam);
            break;
        }
        if (result == -1)
            break;
        // The window the message is for, then its ancestors, may take it
        // first (the main window remembers where the focus went).
        if (CWnd::WalkPreTranslateTree(&message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return ExitInstance();
}

int CWinApplication::ExitInstance() { return exitCode; }

void CWinApplication::SetRegistryKey(const wchar_t* maker) {
    registryKey = std::wstring(L"Software\\") + maker + L"\\" + appName;
}

CWinApplication* GetApplication() { return g_application; }

int RunApplication(CWinApplication& app, HINSTANCE instance) {
    app.instance = instance;
    app.appName = ModuleBaseName();
    if (!app.InitInstance()) {
        if (app.mainWindow)
            DestroyWindow(app.mainWindow);
        return app.ExitInstance();
    }
    return app.Run();
}
