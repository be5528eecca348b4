#pragma once
#include <string>

// The one exception type of the engine. Code 1 carries a finished sentence for
// the user; code 4 carries the name of a failed platform call and its error.
class SimpleException {
public:
    enum { kUserMessage = 1, kSystemCall = 4 };

    SimpleException(const std::wstring& message, int code)
        : code(code), message(message), systemError(0) {}
    SimpleException(const wchar_t* failedCall, int lastError)
        : code(kSystemCall), message(failedCall), systemError(lastError) {}
    virtual ~SimpleException() {}

    int code;
    std::wstring message;
    int systemError;  // meaningful with code 4 only
};
