/*
 * Replaces the painting of a static control, drawing either a centred icon or the window text in
 * chosen colours. The setters store a value or a GDI object and invalidate the window; the drawing
 * itself waits for WM_PAINT, which reads the stored state. Text, font and alignment are not kept
 * here but are asked of the window at paint time, so the control's own style bits still decide the
 * layout. The setters use hwnd_, so the control has to be attached before they are called.
 */
#include "report/XColorStatic.h"

#include <string>

#include "report/MemeryDC.h"

// The font and the brush are created here and so deleted here. The icon stays the property of
// whoever passed it to SetIcon and must outlive its use by this control.
CXColorStatic::~CXColorStatic() {
    if (font_ != nullptr)
        DeleteObject(font_);
    if (backgroundBrush_ != nullptr)
        DeleteObject(backgroundBrush_);
}

void CXColorStatic::OnAttached() {
    // These defaults overwrite colours set earlier, so custom colours have to be set after
    // attaching. The call below also creates the brush that Paint and WM_ERASEBKGND need.
    textColor_ = GetSysColor(COLOR_BTNTEXT);
    SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
}

void CXColorStatic::SetTextColor(COLORREF color) {
    textColor_ = color;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void CXColorStatic::SetBackgroundColor(COLORREF color) {
    backgroundColor_ = color;
    if (backgroundBrush_ != nullptr)
        DeleteObject(backgroundBrush_);
    backgroundBrush_ = CreateSolidBrush(color);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void CXColorStatic::SetBold(bool bold) {
    bold_ = bold;
    LOGFONTW font = {};
    HFONT current = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
    if (current == nullptr)
        current = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // Copies the current font's description so that face and height survive and the weight alone
    // changes.
    GetObjectW(current, sizeof font, &font);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    SetFont(font);
}

void CXColorStatic::SetFont(const LOGFONTW& font) {
    ReplaceFont(CreateFontIndirectW(&font));
}

void CXColorStatic::ReplaceFont(HFONT font) {
    // A failed font creation arrives here as null and leaves the previous font in use.
    if (font == nullptr)
        return;
    // The control gets the new font before the old one is deleted, so it is not left holding a
    // dead handle.
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (font_ != nullptr)
        DeleteObject(font_);
    font_ = font;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void CXColorStatic::SetMargins(int left, int top) {
    leftMargin_ = left;
    topMargin_ = top;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void CXColorStatic::SetIcon(HICON icon) {
    icon_ = icon;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void CXColorStatic::Paint() {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(hwnd_, &paint);
    RECT client;
    GetClientRect(hwnd_, &client);
    {
        // The inner block ends the life of dc before EndPaint gives up the target it was built on.
        CMemeryDC dc(target, &client);
        FillRect(dc, &client, backgroundBrush_);
        if (icon_ != nullptr) {
            const int width = GetSystemMetrics(SM_CXICON);
            const int height = GetSystemMetrics(SM_CYICON);
            // Centres the icon: with a client width of 100 and an icon width of 32, the left edge
            // is (100 - 32) / 2 = 34.
            DrawIconEx(dc, (client.right - width) / 2, (client.bottom - height) / 2, icon_, width, height, 0,
                       nullptr, DI_NORMAL);
        } else {
            const int length = GetWindowTextLengthW(hwnd_);
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            GetWindowTextW(hwnd_, &text[0], length + 1);
            text.resize(static_cast<size_t>(length));
            const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
            UINT format = DT_NOPREFIX;
            const LONG_PTR kind = style & SS_TYPEMASK;
            if (kind == SS_CENTER)
                format |= DT_CENTER;
            else if (kind == SS_RIGHT)
                format |= DT_RIGHT;
            // DrawText honours DT_VCENTER for single-line text only, so the centred style gives up
            // word wrapping.
            format |= (style & SS_CENTERIMAGE) ? (DT_SINGLELINE | DT_VCENTER) : DT_WORDBREAK;
            RECT area = client;
            area.left += leftMargin_;
            area.top += topMargin_;
            HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
            HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, textColor_);
            DrawTextW(dc, text.c_str(), length, &area, format);
            SelectObject(dc, oldFont);
        }
    }
    EndPaint(hwnd_, &paint);
}

LRESULT CXColorStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd_, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, backgroundBrush_);
        // A nonzero result tells Windows that the background is already erased.
        return 1;
    }
    case WM_SETTEXT: {
        // The default handler stores the new text first; the repaint then reads it back from the
        // window.
        const LRESULT result = Default(message, wParam, lParam);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return result;
    }
    default:
        return Default(message, wParam, lParam);
    }
}
