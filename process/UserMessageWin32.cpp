#include "process/UserMessage.h"

#include <string>

#include "common/PrintableText.h"

namespace {
UserMessageHook g_hook = nullptr;
}

void SetUserMessageHook(UserMessageHook hook) { g_hook = hook; }

// Messages name files and volumes read from disk: their control characters
// are shown as visible pictures, in the box and in what the hook records.
int ShowUserMessage(const wchar_t* text, const wchar_t* caption, UINT type, HWND owner) {
    const std::wstring shown = ShowControls(text ? text : L"");
    if (g_hook)
        return g_hook(shown.c_str(), caption, type);
    return MessageBoxW(owner, shown.c_str(), caption, type);
}
