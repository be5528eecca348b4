#pragma once

// Where the engine reports progress: the wizard's conversion page or the
// command line's progress bar. Called synchronously on the converting thread.
class IProgressInfor {
public:
    virtual void SetProgress(float fraction) = 0;  // of the whole conversion, 0.0 to 1.0
    virtual void SetStatusText(const wchar_t* text) = 0;
};
