#pragma once
// Maps the progress of one phase of a conversion onto the one overall bar.
#include "common/ProgressInfor.h"

class ProgressInforAssist : public IProgressInfor {
public:
    explicit ProgressInforAssist(IProgressInfor* sink) : span(0.0f), base(0.0f), sink(sink) {}

    // A phase-local fraction x becomes x * span + base; values above 1 (and
    // not-a-number) are dropped.
    void SetProgress(float fraction) override;
    void SetStatusText(const wchar_t* text) override;

    // Marks the start of a stage at overall fraction x with its status text,
    // only when x lies beyond base: the bar never moves backwards.
    void SetStage(float fraction, const wchar_t* text);

    float span;  // width of the current phase; 0 between phases
    float base;  // where the current phase starts
    IProgressInfor* sink;  // not owned
};
