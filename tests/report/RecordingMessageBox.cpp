#include "report/ReportMessageBox.h"
#include "tests/report/RecordedMessages.h"

std::vector<RecordedMessage>& RecordedMessages() {
    static std::vector<RecordedMessage> messages;
    return messages;
}

// Takes the place of the library's definition in test programs.
int ShowReportMessage(HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
    RecordedMessages().push_back({text, caption != nullptr ? caption : L"", type});
    return IDOK;
}
