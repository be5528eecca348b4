/*
 * Runs one top-level window whose messages reach a C++ object through the pointer kept in the
 * window's user data. RegisterWindowClass has to succeed before Create, which passes the object
 * along so that WindowProc can attach it on WM_NCCREATE. The same size calculation serves the
 * first sizing and the minimum size. Destruction of the window ends the message loop and then
 * detaches the object, so either the window or the object may go first.
 */
#include "app/PlaceholderFrame.h"

#include <string>

#include "app/AppVersion.h"
#include "app/Resource.h"
#include "process/Log.h"
#include "process/UserMessage.h"

namespace {
const wchar_t kWindowClass[] = L"Zizu";
const int kClientWidth = 602;
const int kClientHeight = 453;
}  // namespace

CPlaceholderFrame::CPlaceholderFrame() : window(nullptr) {}

CPlaceholderFrame::~CPlaceholderFrame() {
    // WM_NCDESTROY clears the member, so a window the user has already closed is not destroyed a
    // second time here.
    if (window && IsWindow(window))
        DestroyWindow(window);
}

bool CPlaceholderFrame::RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSW windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassW(&windowClass))
        return true;
    ShowUserMessage(L"Program requires Windows!", kWindowClass, MB_OK | MB_ICONERROR);
    return false;
}

bool CPlaceholderFrame::Create(HINSTANCE instance, int showCommand) {
    std::wstring title = MainWindowTitle();
    // The 610 by 480 outer size is provisional: the frame's thickness can only be measured on an
    // existing window, so the final size is set below.
    window = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, 610, 480, nullptr, nullptr, instance,
                             this);
    if (!window) {
        // Read before the message box is shown, because later API calls may overwrite the thread's
        // last error.
        DWORD error = GetLastError();
        ShowUserMessage(L"m_pMainWnd->Create Fail", nullptr, MB_OK | MB_ICONINFORMATION);
        LogErrorA("m_pMainWnd->Create GetLastError %d", static_cast<int>(error));
        return false;
    }
    RECT outer;
    GetWindowRect(window, &outer);
    SIZE size = OuterSizeForClient();
    SetWindowPos(window, nullptr, outer.left, outer.top, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return true;
}

// The outer size that gives a client area of exactly 602 by 453 pixels with
// this window's frame.
SIZE CPlaceholderFrame::OuterSizeForClient() const {
    SIZE size = {0, 0};
    RECT outer, client;
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client))
        return size;
    int clientWidth = client.right - client.left;
    // A minimized window has an empty client area, which says nothing about the frame; the zero
    // size tells WM_GETMINMAXINFO to leave the limits alone.
    if (clientWidth == 0)
        return size;
    // Outer minus client is what the frame takes. If an outer width of 610 leaves a client width
    // of 594, the frame takes 16 and the result is 618.
    size.cx = (outer.right - outer.left) - clientWidth + kClientWidth;
    size.cy = (outer.bottom - outer.top) - (client.bottom - client.top) + kClientHeight;
    return size;
}

LRESULT CALLBACK CPlaceholderFrame::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    CPlaceholderFrame* frame;
    if (message == WM_NCCREATE) {
        frame = static_cast<CPlaceholderFrame*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // CreateWindowExW has not returned yet, but WM_CREATE already uses this member, so it is
        // set here.
        frame->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
    } else {
        frame = reinterpret_cast<CPlaceholderFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    // Messages that arrive before WM_NCCREATE, such as the first WM_GETMINMAXINFO, or after
    // WM_NCDESTROY have no object to go to.
    if (!frame)
        return DefWindowProcW(window, message, wParam, lParam);
    return frame->OnMessage(message, wParam, lParam);
}

LRESULT CPlaceholderFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        HINSTANCE instance = reinterpret_cast<CREATESTRUCTW*>(lParam)->hInstance;
        HANDLE big = LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0);
        HANDLE small = LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        LogInfoA("Main window created, process %lu.", GetCurrentProcessId());
        return 0;
    }
    case WM_GETMINMAXINFO: {
        SIZE size = OuterSizeForClient();
        if (size.cx > 0) {
            MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            // The tracking limits are outer sizes, so the frame is included.
            limits->ptMinTrackSize.x = size.cx;
            limits->ptMinTrackSize.y = size.cy;
        }
        return 0;
    }
    case WM_DESTROY:
        LogInfoA("Main window closed, process %lu.", GetCurrentProcessId());
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY: {
        // The default handler still needs the handle after the member is cleared.
        HWND closing = window;
        SetWindowLongPtrW(closing, GWLP_USERDATA, 0);
        window = nullptr;
        return DefWindowProcW(closing, message, wParam, lParam);
    }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
