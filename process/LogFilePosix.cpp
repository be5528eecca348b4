#include "process/LogFilePosix.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsNullDevice(const struct stat& file) {
    struct stat null;
    return S_ISCHR(file.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           file.st_rdev == null.st_rdev;
}

int OpenNoFollow(const char* path, bool truncate) {
    // O_NONBLOCK: a FIFO without a reader fails instead of waiting; it is
    // refused below anyway, and a regular file ignores the flag.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC |
                      (truncate ? 0 : O_APPEND);
    const int fd = open(path, flags, 0600);
    if (fd < 0) {
        if (errno == ENXIO)
            errno = EINVAL;  // a FIFO without a reader, or a socket
        return -1;
    }
    struct stat file;
    if (fstat(fd, &file) != 0 || !(S_ISREG(file.st_mode) || IsNullDevice(file))) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    // Emptied only once known to be a regular file: O_TRUNC on open would
    // empty whatever the name stood for before the checks.
    if (truncate && S_ISREG(file.st_mode) && ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A link to a file not made yet: the file it names, in its folder with no
// link left in the folder's path (empty when that folder cannot be found).
std::string NewFileOfLink(const std::string& link) {
    char named[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), named, sizeof named - 1);
    if (length <= 0)
        return std::string();
    std::string target(named, static_cast<size_t>(length));
    if (target[0] != '/')
        target = FolderOf(link) + "/" + target;
    char folder[PATH_MAX];
    if (!realpath(FolderOf(target).c_str(), folder))
        return std::string();
    return std::string(folder) + "/" + target.substr(target.rfind('/') + 1);
}

}  // namespace

bool MakeLogFolder(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

int OpenLogFile(const std::string& path, bool truncate, bool followOwnLink) {
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (!followOwnLink || link.st_uid != geteuid()) {
            errno = ELOOP;
            return -1;
        }
        // The user's own link: to the file it names, with no link left in
        // the path, and that file under the same rules.
        char target[PATH_MAX];
        if (realpath(path.c_str(), target))
            return OpenNoFollow(target, truncate);
        if (errno != ENOENT)
            return -1;
        return OpenNoFollow(NewFileOfLink(path).c_str(), truncate);
    }
    return OpenNoFollow(path.c_str(), truncate);
}

std::string DefaultLogPath() {
    if (geteuid() == 0)
        return "/var/log/vuzazeduvu.log";
    std::string state;
    const char* xdg = getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/') {
        state = xdg;
    } else {
        const char* home = getenv("HOME");
        const struct passwd* user = getpwuid(geteuid());
        if (home && home[0] == '/')
            state = home;
        else if (user && user->pw_dir && user->pw_dir[0] == '/')
            state = user->pw_dir;
        else
            return std::string();
        state += "/.local/state";
    }
    return state + "/vuzazeduvu/vuzazeduvu.log";
}
