#pragma once
// Supervisor mode: the process the user starts. It starts the wizard
// (" -run"), collects the wizard's log lines into "log.log", starts a fresh
// wizard on the restart event and the error report (" -report") on the crash
// event.

// Checks the system family, administrator rights and that no other supervisor
// runs (each failure is told to the user), then runs SupervisorLoop. Returns
// whether the supervisor ran.
bool SupervisorMain();

// Returns whether the last start of a child (wizard or report) succeeded.
bool SupervisorLoop();
