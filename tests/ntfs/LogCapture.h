#pragma once
#include <string>

#include "process/Log.h"
#include "tests/support/TestSupport.h"

// Sends the process's log lines into a fresh file for the lifetime of the
// object, so that a test can look at what the reader logged.
class LogCapture {
public:
    LogCapture() {
        LogInfoA("%s", "");  // installs the default sink if nothing else has
        GetLogInstance(0)->Open((dir_.path() / "captured.log").string().c_str());
    }
    std::string Text() const { return ReadWholeFile(dir_.path() / "captured.log"); }
    size_t Count(const std::string& line) const {
        const std::string text = Text();
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }

private:
    TempDir dir_;
};
