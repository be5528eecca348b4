#pragma once
#include <string>

class SimpleException;

// The command line's one message style: "vuzazeduvu: " and a sentence, paths
// in single quotes.

// 'path', for paths and other user-given words inside a message.
std::string Quoted(const std::string& text);

// Writes "vuzazeduvu: SENTENCE" on standard error.
void Refuse(const std::string& sentence);

// An engine exception's sentence; a failed system call adds the system's reason.
std::string ExceptionText(const SimpleException& error);
