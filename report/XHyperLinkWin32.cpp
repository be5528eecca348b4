/*
 * Turns a static control into a clickable link that draws itself. Mouse messages drive two flags,
 * hover_ and visited_; a change invalidates the window, and Paint picks the colour from them. A
 * button release runs Click, which opens the address or merely marks the link visited, and then
 * tells the parent if asked to. The underlined font is derived from the control's own font when
 * first needed and kept between paints.
 */
#include "report/XHyperLink.h"

#include <shellapi.h>

#include "report/MemeryDC.h"
#include "report/ReportMessages.h"

CXHyperLink::~CXHyperLink() {
    if (underlined_ != nullptr)
        DeleteObject(underlined_);
}

void CXHyperLink::OnAttached() {
    // A static control is transparent to the mouse unless it notifies.
    SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | SS_NOTIFY);
    // An address set before attaching is kept; otherwise the window text doubles as the address.
    if (url_.empty()) {
        const int length = GetWindowTextLengthW(hwnd_);
        url_.assign(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(hwnd_, &url_[0], length + 1);
        url_.resize(static_cast<size_t>(length));
    }
}

void CXHyperLink::SetColours(COLORREF normal, COLORREF visited, COLORREF hover) {
    normalColour_ = normal;
    visitedColour_ = visited;
    hoverColour_ = hover;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void CXHyperLink::SetVisited(bool visited) {
    visited_ = visited;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

HFONT CXHyperLink::UnderlinedFont() {
    HFONT base = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
    if (base == nullptr)
        base = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The derived font is rebuilt when the control's font handle differs from the one it was made
    // from. The base font belongs to others and is not deleted; the underlined copy is owned here.
    if (underlined_ == nullptr || underlinedFrom_ != base) {
        LOGFONTW font = {};
        GetObjectW(base, sizeof font, &font);
        font.lfUnderline = TRUE;
        if (underlined_ != nullptr)
            DeleteObject(underlined_);
        underlined_ = CreateFontIndirectW(&font);
        underlinedFrom_ = base;
    }
    return underlined_;
}

void CXHyperLink::Paint() {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(hwnd_, &paint);
    RECT client;
    GetClientRect(hwnd_, &client);
    {
        // The block makes dc go out of scope before EndPaint is called on the target.
        CMemeryDC dc(target, &client);
        // The parent's static background, as the plain text around the link.
        HBRUSH background = reinterpret_cast<HBRUSH>(
            SendMessageW(GetParent(hwnd_), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(static_cast<HDC>(dc)),
                         reinterpret_cast<LPARAM>(hwnd_)));
        // A parent that returns no brush gets the standard button-face background.
        FillRect(dc, &client, background != nullptr ? background : GetSysColorBrush(COLOR_BTNFACE));
        const int length = GetWindowTextLengthW(hwnd_);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(hwnd_, &text[0], length + 1);
        HGDIOBJ oldFont = SelectObject(dc, UnderlinedFont());
        SetBkMode(dc, TRANSPARENT);
        // Hover wins over visited, and visited over normal: a visited link under the mouse shows
        // the hover colour.
        SetTextColor(dc, hover_ ? hoverColour_ : visited_ ? visitedColour_ : normalColour_);
        DrawTextW(dc, text.c_str(), length, &client, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd_, &paint);
}

void CXHyperLink::Click() {
    if (openUrl_) {
        const HINSTANCE result = ShellExecuteW(nullptr, L"open", url_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        // ShellExecute reports success by a value above 32; 32 or less is an error code, so the
        // link stays as it was and a beep sounds.
        if (reinterpret_cast<INT_PTR>(result) > 32)
            SetVisited(true);
        else
            MessageBeep(MB_ICONEXCLAMATION);
    } else {
        SetVisited(true);
    }
    // The parent is notified even when opening failed. SendMessage waits for the parent, and
    // visited_ is already up to date by then, so the handler can query IsVisited.
    if (notifyParent_)
        SendMessageW(GetParent(hwnd_), XHyperLinkClickedMessage(),
                     static_cast<WPARAM>(GetDlgCtrlID(hwnd_)), 0);
}

LRESULT CXHyperLink::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_NCHITTEST:
        // Reports the whole window as client area, so that mouse messages arrive here.
        return HTCLIENT;
    case WM_SETCURSOR: {
        HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
        SetCursor(hand != nullptr ? hand : LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    }
    case WM_MOUSEMOVE:
        // TrackMouseEvent gives one WM_MOUSELEAVE per request. The flag makes the request once per
        // entry and avoids a repaint for every mouse move; the leave message clears it for the
        // next entry.
        if (!hover_) {
            hover_ = true;
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd_, 0};
            TrackMouseEvent(&track);
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSELEAVE:
        hover_ = false;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP:
        Click();
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}
