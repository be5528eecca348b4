#pragma once
#include <string>

#include "process/Log.h"

// The command line's log sink. A run appends to its log file under a dated
// header, so that the log of an earlier run stays. Nothing touches the file
// before Begin: a run refused before its volume is opened, or a command that
// keeps no log, leaves no file; lines logged before Begin wait in memory. A
// file that cannot be written is reported once on standard error and the run
// goes on without it. With echo, every line also goes where the debug lines
// go (standard error with --debug).
class CRunLog : public ILog {
public:
    // With makeFolder (the default log's place) the folders above path are
    // made by Begin when missing, and a symbolic link there is never
    // followed; a path the user gave may be the user's own link.
    CRunLog(std::string path, bool echo, bool makeFolder = false);
    ~CRunLog() override;
    bool Open(const wchar_t*) override { return true; }
    bool Open(const char*) override { return true; }
    bool Write(const void* data, int32_t count) override;

    // Opens the file for appending and writes the header and the lines that
    // waited. Returns false (after the warning) when the file cannot be written.
    bool Begin(const std::string& header);

private:
    void Append(const char* data, size_t count);
    void Warn(int error);

    std::string path_;
    bool echo_;
    bool makeFolder_;
    int file_ = -1;
    bool begun_ = false;
    bool warned_ = false;
    std::string waiting_;
};

// "==== 2026-12-13 20:15:03 +0000  vuzazeduvu 1.0: convert --yes 'a.img' ===="
std::string RunLogHeader(const std::string& what);
