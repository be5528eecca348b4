#pragma once

// Report mode (" -report"): shows the error report dialog after a crash of
// the wizard and ends when the user closes it.
void RunErrorReport();
