#pragma once
#include <string>

// Names a platform call that failed and the system's error number for it.
struct FailedCall {
    const wchar_t* name;  // such as L"CreatePipe"
    int lastError;
};

// The one exception type of the engine. Code 1 carries a finished sentence for
// the user; code 2 the same for a conversion that stopped after it had begun
// to change what NTFS uses, whose caller then says how to put the volume back;
// code 4 carries the name of a failed platform call and its error.
// The failed-call form takes its own type so that a message literal with a
// code can never be mistaken for it.
class SimpleException {
public:
    enum { kUserMessage = 1, kPartlyConverted = 2, kSystemCall = 4 };

    SimpleException(const std::wstring& message, int code)
        : code(code), message(message), systemError(0) {}
    SimpleException(const wchar_t* message, int code)
        : code(code), message(message), systemError(0) {}
    explicit SimpleException(const FailedCall& call)
        : code(kSystemCall), message(call.name), systemError(call.lastError) {}
    virtual ~SimpleException() {}

    int code;
    std::wstring message;
    int systemError;  // meaningful with code 4 only
};
