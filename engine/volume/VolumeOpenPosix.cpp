// Opening a volume by path. Rewriting a mounted file system under the kernel
// would corrupt it, so a volume opened for writing must not be mounted,
// neither as a block device nor through a loop device over an image file.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>
#include <sstream>

#include "engine/volume/VolumeAccess.h"

namespace {

// "major:minor" of every mounted device (field 3 of /proc/self/mountinfo).
std::set<dev_t> MountedDevices() {
    std::set<dev_t> devices;
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mountinfo, line)) {
        std::istringstream fields(line);
        std::string id, parent, majorMinor;
        unsigned major = 0, minor = 0;
        if (fields >> id >> parent >> majorMinor &&
            std::sscanf(majorMinor.c_str(), "%u:%u", &major, &minor) == 2)
            devices.insert(makedev(major, minor));
    }
    return devices;
}

// Mountinfo writes space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && field.size() - i >= 4) {
            text += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The sources of FUSE mounts (ntfs-3g mounts an image or device itself, so
// the kernel sees no block device of ours): field "source" after the " - "
// separator when the type is fuse or fuse.*/fuseblk.
std::vector<std::string> FuseSources() {
    std::vector<std::string> sources;
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mountinfo, line)) {
        const size_t separator = line.find(" - ");
        if (separator == std::string::npos)
            continue;
        std::istringstream fields(line.substr(separator + 3));
        std::string type, source;
        if (fields >> type >> source && type.compare(0, 4, "fuse") == 0)
            sources.push_back(Unescape(source));
    }
    return sources;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The loop devices whose backing file is this image.
std::set<dev_t> LoopDevicesOf(const std::string& imagePath) {
    std::set<dev_t> devices;
    DIR* block = opendir("/sys/block");
    if (!block)
        return devices;
    while (dirent* entry = readdir(block)) {
        if (std::strncmp(entry->d_name, "loop", 4) != 0)
            continue;
        std::string base = std::string("/sys/block/") + entry->d_name;
        std::string backing, majorMinor;
        std::getline(std::ifstream(base + "/loop/backing_file"), backing);
        std::getline(std::ifstream(base + "/dev"), majorMinor);
        unsigned major = 0, minor = 0;
        if (!backing.empty() && RealPath(backing) == imagePath &&
            std::sscanf(majorMinor.c_str(), "%u:%u", &major, &minor) == 2)
            devices.insert(makedev(major, minor));
    }
    closedir(block);
    return devices;
}

std::string Because(const std::string& path, const char* what) {
    return "Cannot open '" + path + "': " + what;
}

}  // namespace

bool CheckNotMounted(const std::string& path, std::string* whyNot) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        *whyNot = Because(path, std::strerror(errno));
        return false;
    }
    const bool isBlock = S_ISBLK(info.st_mode);
    const std::set<dev_t> mounted = MountedDevices();
    const std::set<dev_t> ours = isBlock ? std::set<dev_t>{info.st_rdev} : LoopDevicesOf(RealPath(path));
    for (dev_t device : ours) {
        if (mounted.count(device)) {
            *whyNot = Because(path, isBlock ? "the device is mounted; unmount it first."
                                            : "the image is mounted through a loop device; unmount it first.");
            return false;
        }
    }
    for (const std::string& source : FuseSources()) {
        struct stat sourceInfo;
        if (stat(source.c_str(), &sourceInfo) != 0)
            continue;
        const bool same = S_ISBLK(sourceInfo.st_mode)
                              ? ours.count(sourceInfo.st_rdev) != 0
                              : !isBlock && sourceInfo.st_dev == info.st_dev && sourceInfo.st_ino == info.st_ino;
        if (same) {
            *whyNot = Because(path, "it is mounted through FUSE (such as ntfs-3g); unmount it first.");
            return false;
        }
    }
    return true;
}

VolumeHandle OpenVolumePath(const std::string& path, bool forWriting, std::string* whyNot) {
    // Root converts what it is given, often in folders others may write to:
    // a link there that another user owns could be turned, between a look
    // and the open, to a disk of root's. Links of root's own (udev's
    // /dev/disk/by-id and the like) or of the user's are followed.
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && link.st_uid != geteuid() && link.st_uid != 0) {
        *whyNot = Because(path, "it is a symbolic link that another user owns; give the path it leads to.");
        return kInvalidVolumeHandle;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        *whyNot = Because(path, std::strerror(errno));
        return kInvalidVolumeHandle;
    }
    bool isBlock = S_ISBLK(info.st_mode);
    if (!isBlock && !S_ISREG(info.st_mode)) {
        *whyNot = Because(path, "it is neither an image file nor a block device.");
        return kInvalidVolumeHandle;
    }
    if (forWriting && !CheckNotMounted(path, whyNot))
        return kInvalidVolumeHandle;
    // O_EXCL on a block device fails while anything else holds it open
    // exclusively (a mount included), and keeps others out while we write.
    int flags = (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (forWriting && isBlock)
        flags |= O_EXCL;
    int fd = open(path.c_str(), flags);
    if (fd < 0) {
        *whyNot = Because(path, errno == EBUSY ? "the device is in use (mounted or held by another program)."
                                                : std::strerror(errno));
        return kInvalidVolumeHandle;
    }
    // What was opened must be what was looked at.
    struct stat opened;
    if (fstat(fd, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino) {
        close(fd);
        *whyNot = Because(path, "it changed while it was being opened.");
        return kInvalidVolumeHandle;
    }
    // Descriptor 0 would read as "not open".
    if (fd == 0) {
        int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        fd = moved;
        if (fd < 0) {
            *whyNot = Because(path, std::strerror(errno));
            return kInvalidVolumeHandle;
        }
    }
    // Held until the handle is closed: a second conversion of the same image
    // is refused instead of writing over the first.
    if (!isBlock && flock(fd, (forWriting ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        *whyNot = Because(path, error == EWOULDBLOCK ? "it is in use by another conversion."
                                                     : std::strerror(error));
        return kInvalidVolumeHandle;
    }
    return static_cast<VolumeHandle>(fd);
}
