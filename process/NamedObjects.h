#pragma once
// Names of the kernel objects the program's processes find each other by.
// They live in the per-logon namespace (no "Global\" prefix).

// Held by the one running supervisor.
extern const wchar_t kSupervisorMutexName[];
// Held by the one running wizard.
extern const wchar_t kWizardMutexName[];
// Set by the wizard's crash filter; the supervisor then starts the report.
extern const wchar_t kCrashEventName[];
// Set by anyone who wants the supervisor to start a fresh wizard.
extern const wchar_t kRestartEventName[];
