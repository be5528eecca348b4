#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "common/TextConv.h"
#include "process/LogPlatform.h"

namespace {
std::atomic<bool> g_debugOutput(false);
}

CFileLog::CFileLog() : file_(-1) {}

bool CFileLog::Open(const wchar_t* name) { return Open(WideToAnsi(name).c_str()); }

bool CFileLog::Open(const char* name) {
    Close();
    file_ = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

void DebugOutputA(const char* line) {
    if (!g_debugOutput)
        return;
    // A terminal or a file here wants plain line feeds, not the log's CR LF.
    std::string text(line);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.erase(text.size() - 2, 1);
    fputs(text.c_str(), stderr);
}

void DebugOutputW(const wchar_t* line) {
    if (g_debugOutput)
        DebugOutputA(WideToAnsi(line).c_str());
}

void EnableDebugOutput(bool enabled) { g_debugOutput = enabled; }
