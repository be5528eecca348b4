/*
 * Keeps an append-only file on a POSIX descriptor that ends up either committed or deleted. Append
 * gathers small pieces in a buffer, Flush hands the buffer to the system, and Commit flushes,
 * syncs first the file and then its folder, and marks the file as kept only after both. Create
 * must succeed before the others are called, because they use the descriptor it stores.
 */
#include "engine/volume/DurableFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t kBufferBytes = 1 << 20;

// The folder part of a path: "undo" gives ".", "/undo" gives "/", and "/a/undo" gives "/a".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        // A write may take only part of the bytes, so the loop goes on with the rest; an
        // interrupted call moved nothing and is simply repeated.
        ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

DurableFile::~DurableFile() {
    if (file_ >= 0)
        close(static_cast<int>(file_));
    // path_ is set only after a successful open, so a Create refused because the file exists does
    // not delete that file here.
    if (!path_.empty() && !committed_)
        unlink(path_.c_str());
}

bool DurableFile::Create(const std::string& path, int* systemError) {
    // Never over an existing file: it may be the undo file of another volume.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *systemError = errno;
        return false;
    }
    file_ = fd;
    path_ = path;
    buffer_.reserve(kBufferBytes);
    return true;
}

bool DurableFile::Flush(int* systemError) {
    if (!WriteAll(static_cast<int>(file_), buffer_.data(), buffer_.size())) {
        *systemError = errno ? errno : EIO;
        return false;
    }
    buffer_.clear();
    return true;
}

bool DurableFile::Append(const void* bytes, size_t length, int* systemError) {
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // The old bytes must leave first, or a large block written directly below would land ahead of
    // them. With 1,000,000 bytes buffered, 100,000 more would pass the limit of 1,048,576, so the
    // buffer is emptied and then takes the new bytes.
    if (buffer_.size() + length > kBufferBytes && !Flush(systemError))
        return false;
    if (length >= kBufferBytes) {
        if (!WriteAll(static_cast<int>(file_), data, length)) {
            *systemError = errno ? errno : EIO;
            return false;
        }
        return true;
    }
    buffer_.insert(buffer_.end(), data, data + length);
    return true;
}

bool DurableFile::Commit(int* systemError) {
    if (!Flush(systemError))
        return false;
    if (fsync(static_cast<int>(file_)) != 0) {
        *systemError = errno;
        return false;
    }
    // The file's name is in its folder: without this a power loss can lose it.
    int folder = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || fsync(folder) != 0) {
        *systemError = errno;
        if (folder >= 0)
            close(folder);
        return false;
    }
    close(folder);
    committed_ = true;
    return true;
}

bool IsFileOnVolume(const std::string& path, VolumeHandle volume) {
    struct stat target, file;
    if (fstat(static_cast<int>(volume), &target) != 0)
        return false;
    // Device and inode together identify a file, so another hard link or a symbolic link to the
    // image is recognized too.
    if (stat(path.c_str(), &file) == 0 && S_ISREG(target.st_mode) && file.st_dev == target.st_dev &&
        file.st_ino == target.st_ino)
        return true;
    struct stat folder;
    // For a block device, files on its file system carry the device's own number in st_dev. The
    // folder is asked as well, because the file may not exist yet.
    return S_ISBLK(target.st_mode) &&
           ((stat(path.c_str(), &file) == 0 && file.st_dev == target.st_rdev) ||
            (stat(FolderOf(path).c_str(), &folder) == 0 && folder.st_dev == target.st_rdev));
}

bool FileExists(const std::string& path) {
    struct stat info;
    // Unlike stat, lstat does not follow links: a dangling link counts as existing, just as O_EXCL
    // in Create refuses it.
    return lstat(path.c_str(), &info) == 0;
}
