#include "cli/InterruptGuard.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

const int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const size_t kSignalCount = sizeof kGuardedSignals / sizeof kGuardedSignals[0];
struct sigaction g_previous[kSignalCount];
volatile sig_atomic_t g_stopRequested = 0;

void Say(const char* text, size_t length) {
    ssize_t ignored = write(STDERR_FILENO, text, length);
    (void)ignored;
}

// Nothing has been written yet: ending here leaves the volume as it was.
void StopNow(int) {
    static const char kText[] = "\nvuzazeduvu: stopped; nothing was written.\n";
    Say(kText, sizeof kText - 1);
    _exit(130);
}

void AskToWait(int) {
    g_stopRequested = 1;
    static const char kText[] = "\nConvering is executing, please don't close.\n";
    Say(kText, sizeof kText - 1);
}

void Install(void (*handler)(int), struct sigaction* previous) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    // Restart interrupted reads and writes of the volume instead of failing them.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kGuardedSignals[i], &action, previous ? &previous[i] : nullptr);
}

}  // namespace

InterruptGuard::InterruptGuard() {
    g_stopRequested = 0;
    Install(StopNow, g_previous);
}

InterruptGuard::~InterruptGuard() {
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kGuardedSignals[i], &g_previous[i], nullptr);
}

void InterruptGuard::HoldInterrupts() { Install(AskToWait, nullptr); }

bool InterruptGuard::StopRequested() { return g_stopRequested != 0; }
