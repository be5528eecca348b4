#pragma once
#include <cstdio>

// Whether the stream writes to a terminal (and not a pipe or a file).
bool IsTerminal(FILE* stream);

// The terminal's width in columns, or 80 when it cannot be told.
int TerminalColumns(FILE* stream);
