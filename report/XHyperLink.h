#pragma once
#include <string>

#include "report/SubclassedControl.h"

// Link text in a static control: underlined, coloured by state, hand cursor.
// A click opens the link's address with the shell, or (with opening off)
// only marks the link visited; with notifying on it also sends
// "WM_XHYPERLINK_CLICKED" (wParam: control id) to the parent.
class CXHyperLink : public CSubclassedControl {
public:
    ~CXHyperLink() override;

    void SetColours(COLORREF normal, COLORREF visited, COLORREF hover);
    COLORREF VisitedColour() const { return visitedColour_; }
    void SetVisitedColour(COLORREF colour) { visitedColour_ = colour; }
    void SetURL(const std::wstring& url) { url_ = url; }
    void EnableURL(bool open) { openUrl_ = open; }
    void EnableTooltip(bool enable) { tooltip_ = enable; }
    void SetNotifyParent(bool notify) { notifyParent_ = notify; }
    void SetVisited(bool visited);
    bool IsVisited() const { return visited_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnAttached() override;

private:
    void Paint();
    void Click();
    HFONT UnderlinedFont();

    COLORREF normalColour_ = RGB(0, 0, 238);
    COLORREF visitedColour_ = RGB(85, 26, 139);
    COLORREF hoverColour_ = RGB(255, 0, 0);
    std::wstring url_;
    bool openUrl_ = true;
    bool notifyParent_ = false;
    bool tooltip_ = true;
    bool visited_ = false;
    bool hover_ = false;
    HFONT underlined_ = nullptr;
    HFONT underlinedFrom_ = nullptr;
};
