#pragma once
// The main window of run mode until the wizard's pages take it over: the
// window class "Zizu", the title, the 602 by 453 client area and its minimum,
// the icon. Closing it ends the message loop.
#include <windows.h>

class CPlaceholderFrame {
public:
    CPlaceholderFrame();
    ~CPlaceholderFrame();

    // Registers "Zizu"; tells the user when that fails.
    static bool RegisterWindowClass(HINSTANCE instance);
    // Creates the window, sizes its client area and shows it.
    bool Create(HINSTANCE instance, int showCommand);

    HWND window;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    SIZE OuterSizeForClient() const;
};
