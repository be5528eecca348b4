#pragma once
#include "cli/ConvertOptions.h"

// vuzazeduvu convert: converts (or with --dry-run only plans converting) the
// NTFS volume options.target to FAT32 in place. Returns the exit code: 0
// converted (or would be), 1 refused, declined or failed.
int RunConvertCommand(const ConvertOptions& options);
