#pragma once
#include <string>

// The command line's one message style: "vuzazeduvu: " and a sentence, paths
// in single quotes.

// 'path', for paths and other user-given words inside a message.
std::string Quoted(const std::string& text);

// Writes "vuzazeduvu: SENTENCE" on standard error.
void Refuse(const std::string& sentence);
