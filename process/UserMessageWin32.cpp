#include "process/UserMessage.h"

namespace {
UserMessageHook g_hook = nullptr;
}

void SetUserMessageHook(UserMessageHook hook) { g_hook = hook; }

int ShowUserMessage(const wchar_t* text, const wchar_t* caption, UINT type, HWND owner) {
    if (g_hook)
        return g_hook(text, caption, type);
    return MessageBoxW(owner, text, caption, type);
}
