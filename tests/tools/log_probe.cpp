// A fresh process for the logging tests: the sink is chosen once per process,
// so each scenario runs here, in the folder the test picks.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "process/Log.h"

namespace {

void Print(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogPrintA(level, format, args);
    va_end(args);
}

int DefaultSink() {
    Print(LOG_TRACE, "trace %d", 0);
    LogInfoA("info %d", 42);
    LogWarningW(L"wide %s %I64d", L"text", static_cast<int64_t>(-5));
    LogErrorA("narrow %ws %I64d", L"wide", static_cast<int64_t>(1234567890123LL));
    Print(5, "level five %s", "dropped");
    LogInfoA("");
    LogInfoA("ends in a line feed\n");
    LogInfoA("%s", std::string(3000, 'x').c_str());
    LogErrorW(L"%s", std::wstring(3000, L'y').c_str());
    return 0;
}

int TraceOnly() {
    Print(LOG_TRACE, "trace only");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "default")
        return DefaultSink();
    if (mode == "trace-only")
        return TraceOnly();
    if (mode == "shared") {  // log the remaining arguments into the shared block
        UseSharedLog();
        Print(LOG_DEBUG, "debug lines never reach the block");
        for (int i = 2; i < argc; ++i)
            LogInfoA("%s", argv[i]);
        return 0;
    }
    if (mode == "bind") {  // only bind as a client
        UseSharedLog();
        return 0;
    }
    return 2;
}
