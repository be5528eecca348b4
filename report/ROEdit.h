#pragma once
#include "report/SubclassedControl.h"

// A text box whose contents the keyboard cannot change: only keys that move,
// scroll or select get through, and Ctrl+C copies.
class CROEdit : public CSubclassedControl {
public:
    // Whether a key-down of this virtual key reaches the edit control.
    static bool LetsKeyThrough(WPARAM key, bool controlHeld);

    bool OnReflectedCommand(WORD code) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
