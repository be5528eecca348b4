#include "process/NamedObjects.h"

const wchar_t kSupervisorMutexName[] = L"{b892e56d-6297-45dd-8b5a-7189818a4989}";
const wchar_t kWizardMutexName[] = L"{f04734b3-d96c-478a-b3e9-cf06aa596723}";
const wchar_t kCrashEventName[] = L"{3093a05f-b0ba-444e-99c9-245dd488e51f}";
const wchar_t kRestartEventName[] = L"{0d3606b1-80cb-4950-b6bb-6b407ac53cec}";
