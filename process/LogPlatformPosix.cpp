#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "common/PrintableText.h"
#include "common/TextConv.h"
#include "process/LogFilePosix.h"
#include "process/LogPlatform.h"

namespace {
std::atomic<bool> g_debugOutput(false);
}

CFileLog::CFileLog() : file_(-1) {}

bool CFileLog::Open(const wchar_t* name) { return Open(WideToAnsi(name).c_str()); }

bool CFileLog::Open(const char* name) {
    Close();
    file_ = OpenLogFile(name, true, false);
    return file_ >= 0;
}

bool CFileLog::Write(const void* data, int32_t count) {
    if (count <= 0)
        return count == 0;
    if (file_ < 0)
        return false;
    ssize_t written = write(static_cast<int>(file_), data, static_cast<size_t>(count));
    return written == count;
}

void CFileLog::Close() {
    if (file_ >= 0)
        close(static_cast<int>(file_));
    file_ = -1;
}

CFileLog::~CFileLog() { Close(); }

// The shared block joins the wizard and its supervisor, which exist on
// Windows only.
ILog* CreateSharedLogClient() { return nullptr; }

bool LogLinesAreUtf8() { return true; }

void DebugOutputA(const char* line) {
    if (!g_debugOutput)
        return;
    // A terminal or a file here wants plain line feeds, not the log's CR LF;
    // and no control character of a name read from a volume.
    std::string text(line);
    const bool lineEnd = !text.empty() && text.back() == '\n';
    if (lineEnd)
        text.pop_back();
    if (lineEnd && !text.empty() && text.back() == '\r')
        text.pop_back();
    fputs((EscapeControls(text) + (lineEnd ? "\n" : "")).c_str(), stderr);
}

void DebugOutputW(const wchar_t* line) {
    if (g_debugOutput)
        DebugOutputA(WideToAnsi(line).c_str());
}

void EnableDebugOutput(bool enabled) { g_debugOutput = enabled; }
