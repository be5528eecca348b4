#pragma once
#include "engine/convert/ConversionOptions.h"

// While alive, Ctrl+C, hang-up and termination requests are handled for a
// run that writes to a volume. Until HoldInterrupts, nothing has been written
// and a request ends the process at once. After it, requests no longer stop
// the process: each prints a line asking to wait, and StopRequested tells the
// engine, which stops only while the volume is still unchanged.
class InterruptGuard : public IWriteGate {
public:
    InterruptGuard();
    ~InterruptGuard() override;
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    void HoldInterrupts() override;
    bool StopRequested() override;
};
