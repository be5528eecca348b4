#include "cli/RunLog.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "Version.h"
#include "common/PrintableText.h"
#include "process/LogFilePosix.h"

namespace {
// Lines kept while the file is not open yet; a run logs a few before Begin.
const size_t kMostWaiting = 64 * 1024;
}  // namespace

CRunLog::CRunLog(std::string path, bool echo, bool makeFolder)
    : path_(std::move(path)), echo_(echo), makeFolder_(makeFolder) {}

CRunLog::~CRunLog() {
    if (file_ >= 0)
        close(file_);
}

bool CRunLog::Write(const void* data, int32_t count) {
    if (count <= 0)
        return count == 0;
    const char* bytes = static_cast<const char*>(data);
    if (echo_)
        DebugOutputA(std::string(bytes, static_cast<size_t>(count)).c_str());
    if (!begun_) {
        if (waiting_.size() + static_cast<size_t>(count) <= kMostWaiting)
            waiting_.append(bytes, static_cast<size_t>(count));
        return true;
    }
    if (file_ < 0)
        return false;
    Append(bytes, static_cast<size_t>(count));
    return file_ >= 0;
}

bool CRunLog::Begin(const std::string& header) {
    if (begun_ || path_.empty())
        return file_ >= 0;
    begun_ = true;
    if (makeFolder_)
        MakeLogFolder(path_);
    // The default place is the program's own: no link there is followed.
    file_ = OpenLogFile(path_, false, !makeFolder_);
    if (file_ < 0) {
        Warn(errno);
        return false;
    }
    const std::string head = header + "\r\n";
    Append(head.data(), head.size());
    Append(waiting_.data(), waiting_.size());
    waiting_.clear();
    return file_ >= 0;
}

void CRunLog::Append(const char* data, size_t count) {
    while (count > 0 && file_ >= 0) {
        const ssize_t written = write(file_, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            Warn(written < 0 ? errno : ENOSPC);
            close(file_);
            file_ = -1;
            return;
        }
        data += written;
        count -= static_cast<size_t>(written);
    }
}

void CRunLog::Warn(int error) {
    if (warned_)
        return;
    warned_ = true;
    const char* why = error == ELOOP    ? "it is a symbolic link, and not one of yours"
                      : error == EINVAL ? "it is not a regular file"
                                        : std::strerror(error);
    std::fprintf(stderr, "vuzazeduvu: Warning: cannot write the log file '%s' (%s); going on without it.\n",
                 EscapeControls(path_).c_str(), why);
}

std::string RunLogHeader(const std::string& what) {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local);
    return std::string("==== ") + stamp + "  vuzazeduvu " + VZ_VERSION_TEXT + ": " + what + " ====";
}
