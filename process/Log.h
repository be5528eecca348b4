#pragma once
#include <cstdarg>
#include <cstdint>

enum LogLevel { LOG_TRACE = 0, LOG_DEBUG = 1, LOG_INFO = 2, LOG_WARNING = 3, LOG_ERROR = 4 };

// A log sink. Lines reach it already formatted, narrow, each ending in CR LF.
class ILog {
public:
    virtual bool Open(const wchar_t* name) = 0;
    virtual bool Open(const char* name) = 0;
    virtual bool Write(const void* data, int32_t count) = 0;
    virtual ~ILog() {}
};

// Writes lines to a plain file that it creates (truncating an old one).
class CFileLog : public ILog {
public:
    CFileLog();
    bool Open(const wchar_t* name) override;
    bool Open(const char* name) override;
    bool Write(const void* data, int32_t count) override;
    ~CFileLog() override;

private:
    void Close();
    intptr_t file_;  // platform file handle; -1 when no file is open
};


// kind 0: the file sink (no file open yet); kind 1: the shared-block sink,
// bound as a client; anything else, or kind 1 where no shared block exists,
// gives none. Both live until the process exits.
ILog* GetLogInstance(int kind);

// The wizard's start-up: log levels 2 and up into the shared block.
void UseSharedLog();

// Log into the file at path (created or emptied) instead of DefaultLog.log.
// Returns false when the file cannot be created or a sink is already chosen.
bool UseFileLog(const char* path);

// Log every level into a sink of the caller's (which outlives all logging).
// Returns false when a sink is already chosen.
bool UseLogSink(ILog* sink);

void LogPrintW(int level, const wchar_t* format, va_list args);
void LogPrintA(int level, const char* format, va_list args);
void LogDebugA(const char* format, ...);
void LogInfoA(const char* format, ...);
void LogWarningW(const wchar_t* format, ...);
void LogWarningA(const char* format, ...);
void LogErrorW(const wchar_t* format, ...);
void LogErrorA(const char* format, ...);

// Where levels 0 and 1 go: the debugger on Windows; standard error on other
// systems, and only once EnableDebugOutput(true) was called (--debug).
void DebugOutputW(const wchar_t* line);
void DebugOutputA(const char* line);
void EnableDebugOutput(bool enabled);
