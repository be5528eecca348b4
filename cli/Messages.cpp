#include "cli/Messages.h"

#include <cstdio>

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

void Refuse(const std::string& sentence) { std::fprintf(stderr, "vuzazeduvu: %s\n", sentence.c_str()); }
