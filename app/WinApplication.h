#pragma once
// The little of an application framework the program needs: an application
// object with a start-up, a message loop and an exit step, over plain Win32.
#include <windows.h>

#include <string>

class CWinApplication {
public:
    CWinApplication();
    virtual ~CWinApplication();

    // The framework's own start-up; an override calls it at the point its
    // start-up order asks for. False ends the process without a message loop.
    virtual bool InitInstance();
    // Dispatches messages until WM_QUIT; returns its exit code.
    virtual int Run();
    // The last step in every case, also after a failed InitInstance.
    virtual int ExitInstance();

    // Records where the application's settings would live:
    // Software\<maker>\<application name> in the current user's hive.
    void SetRegistryKey(const wchar_t* maker);

    HINSTANCE instance;
    HWND mainWindow;
    std::wstring appName;  // the program file's name without its extension
    std::wstring registryKey;
    int exitCode;
};

// The application object of the running process.
CWinApplication* GetApplication();

// The body of wWinMain: start-up, message loop if the start-up succeeded,
// exit step. Returns the process exit code.
int RunApplication(CWinApplication& app, HINSTANCE instance);
