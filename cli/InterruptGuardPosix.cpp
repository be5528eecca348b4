#include "cli/InterruptGuard.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

const int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_previous[sizeof kGuardedSignals / sizeof kGuardedSignals[0]];

void AskToWait(int) {
    static const char kText[] = "\nConvering is executing, please don't close.\n";
    ssize_t ignored = write(STDERR_FILENO, kText, sizeof kText - 1);
    (void)ignored;
}

}  // namespace

InterruptGuard::InterruptGuard() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = AskToWait;
    sigemptyset(&action.sa_mask);
    // Restart interrupted reads and writes of the volume instead of failing them.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < sizeof kGuardedSignals / sizeof kGuardedSignals[0]; ++i)
        sigaction(kGuardedSignals[i], &action, &g_previous[i]);
}

InterruptGuard::~InterruptGuard() {
    for (size_t i = 0; i < sizeof kGuardedSignals / sizeof kGuardedSignals[0]; ++i)
        sigaction(kGuardedSignals[i], &g_previous[i], nullptr);
}
