#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The report's message boxes, as a test program records them instead of
// showing them.
struct RecordedMessage {
    std::wstring text;
    std::wstring caption;
    UINT type;
};

std::vector<RecordedMessage>& RecordedMessages();
