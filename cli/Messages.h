#pragma once
#include <string>

class SimpleException;

// The command line's one message style: "vuzazeduvu: " and a sentence, paths
// in single quotes. Names read from a volume and words from the command line
// are printed with their control characters escaped (common/PrintableText.h).

// 'path', for paths and other user-given words inside a message.
std::string Quoted(const std::string& text);

// Writes "vuzazeduvu: SENTENCE" on standard error, escaped but for its line
// breaks (some engine sentences have two lines).
void Refuse(const std::string& sentence);

// An engine exception's sentence; a failed system call adds the system's reason.
std::string ExceptionText(const SimpleException& error);
