#pragma once
#include "cli/ConvertOptions.h"

// vuzazeduvu undo FILE TARGET: puts back the NTFS volume TARGET from the undo
// file a conversion of it wrote. Returns the exit code: 0 restored, 1 refused
// or failed.
int RunUndoCommand(const ConvertOptions& options);
