#include "engine/convert/ProgressInforAssist.h"

void ProgressInforAssist::SetProgress(float fraction) {
    if (!(fraction <= 1.0f))
        return;
    sink->SetProgress(static_cast<float>(static_cast<double>(fraction) * span + base));
}

void ProgressInforAssist::SetStatusText(const wchar_t* text) { sink->SetStatusText(text); }

void ProgressInforAssist::SetStage(float fraction, const wchar_t* text) {
    if (!(base < fraction))
        return;
    sink->SetProgress(fraction);
    sink->SetStatusText(text);
    base = fraction;
}
