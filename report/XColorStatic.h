#pragma once
#include "report/SubclassedControl.h"

// A static control that draws its own text (or an icon) with its own text
// colour, background colour, weight and margins.
class CXColorStatic : public CSubclassedControl {
public:
    ~CXColorStatic() override;

    void SetTextColor(COLORREF color);
    void SetBackgroundColor(COLORREF color);
    void SetBold(bool bold);
    void SetFont(const LOGFONTW& font);
    void SetMargins(int left, int top);
    void SetIcon(HICON icon);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnAttached() override;

private:
    void Paint();
    void ReplaceFont(HFONT font);

    HFONT font_ = nullptr;
    COLORREF textColor_ = 0;
    COLORREF backgroundColor_ = 0;
    HBRUSH backgroundBrush_ = nullptr;
    bool bold_ = false;
    int leftMargin_ = 0;
    int topMargin_ = 0;
    HICON icon_ = nullptr;
};
