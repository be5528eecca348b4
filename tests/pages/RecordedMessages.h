#pragma once
// The message boxes a page would show, recorded instead through the user
// message hook (SetUserMessageHook(RecordMessage)) and answered with OK, or
// a Yes/No question with g_yesNoReply.
#include <windows.h>

#include <string>
#include <vector>

struct RecordedMessage {
  std::wstring text;
  std::wstring caption;
  UINT type;
};

inline std::vector<RecordedMessage> g_messages;
inline int g_yesNoReply = IDNO;

inline int RecordMessage(const wchar_t* text, const wchar_t* caption, UINT type) {
  g_messages.push_back({text ? text : L"", caption ? caption : L"", type});
  return (type & MB_TYPEMASK) == MB_YESNO ? g_yesNoReply : IDOK;
}
