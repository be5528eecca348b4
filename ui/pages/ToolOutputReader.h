#pragma once
#include <windows.h>

#include <string>

// Suggested size of both pipes to the convert tool, and of the reader's
// buffer: the tool's whole output fits without it ever blocking on us.
const DWORD kToolPipeBytes = 16u * 1024u * 1024u;
// The longest piece of one read that the output box gets.
const size_t kMaxChunkChars = 8191;

// What the reader thread gets. It owns both handles from then on and closes
// them itself: the output pipe when a read fails (the tool has ended), the
// input pipe right after the label answer, so that any further question of
// the tool meets the end of its input and the tool ends by itself.
struct ToolReaderParams {
  HANDLE output;        // read end of the tool's stdout/stderr pipe
  HANDLE input;         // write end of the tool's stdin pipe
  HWND box;             // the page's output box
  std::wstring label;   // the answer to "Enter current volume label"
};

// The thread body; deletes its params when it ends.
unsigned __stdcall ToolOutputReader(void* params);
