#pragma once
// Every message box of the process code goes through here, so that a test
// build of the program can record the text instead of waiting for a click.
#include <windows.h>

typedef int (*UserMessageHook)(const wchar_t* text, const wchar_t* caption, UINT type);

// A null hook restores the real message box.
void SetUserMessageHook(UserMessageHook hook);

// A message box, by default without owner window; a null caption is the
// system's default. The wizard's pages pass their main window as owner.
int ShowUserMessage(const wchar_t* text, const wchar_t* caption, UINT type, HWND owner = nullptr);
