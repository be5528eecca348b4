/*
 * Answers from file metadata whether a volume can be written and whether its image has room,
 * without writing any data. The reservation first adds up the holes under all spans, then compares
 * the sum with the free space, and only then allocates, so a plain shortage is found before
 * anything changes. Block devices leave both functions early, since the mode bits and holes matter
 * only for files.
 */
#include "engine/volume/WriteTarget.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "engine/volume/VolumeDevice.h"

namespace {

int Fd(VolumeHandle handle) { return static_cast<int>(handle); }

// Bytes of [offset, offset + length) that are holes in the file: the blocks a
// write there would have to allocate.
uint64_t HoleBytes(int fd, uint64_t offset, uint64_t length, uint64_t fileSize) {
    // With offset 4096, length 8192 and a file of 8192 bytes, end is 8192 and the 4096 bytes past
    // it start the count.
    const uint64_t end = offset + length < fileSize ? offset + length : fileSize;
    uint64_t holes = offset + length - end;  // beyond the end of the file
    for (uint64_t position = offset; position < end;) {
        // SEEK_DATA returns position itself when it already lies in data. It fails when only a
        // hole follows, so the rest of the range counts as hole. Both seeks move the descriptor's
        // file offset.
        off_t data = lseek(fd, static_cast<off_t>(position), SEEK_DATA);
        if (data < 0 || static_cast<uint64_t>(data) >= end)
            return holes + (end - position);
        holes += static_cast<uint64_t>(data) - position;
        off_t hole = lseek(fd, data, SEEK_HOLE);
        if (hole < 0)
            return holes;
        // The end of a file counts as a hole, so SEEK_HOLE finds one even after the last data and
        // the loop moves on.
        position = static_cast<uint64_t>(hole);
    }
    return holes;
}

}  // namespace

bool IsReadOnlyTarget(VolumeHandle handle) {
    struct stat info;
    if (!IsOpenVolumeHandle(handle) || fstat(Fd(handle), &info) != 0)
        return false;
    if (S_ISBLK(info.st_mode)) {
        int readOnly = 0;
        return ioctl(Fd(handle), BLKROGET, &readOnly) == 0 && readOnly != 0;
    }
    // Root may write any file; a file nobody may write is still meant to be
    // kept as it is.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    // A read-only mount does not show in the mode bits: a file with mode 0644 still cannot be
    // written there.
    struct statvfs fileSystem;
    return fstatvfs(Fd(handle), &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY) != 0;
}

ReserveResult ReserveSectorSpans(VolumeHandle handle, const std::vector<SectorSpan>& spans, bool checkOnly,
                                 int* systemError) {
    *systemError = 0;
    struct stat info;
    if (fstat(Fd(handle), &info) != 0) {
        *systemError = errno;
        return ReserveResult::kFailed;
    }
    if (!S_ISREG(info.st_mode))
        return ReserveResult::kReserved;
    // Nothing is allocated while counting, so a hole covered by two spans is counted twice.
    uint64_t holes = 0;
    for (const SectorSpan& span : spans)
        holes += HoleBytes(Fd(handle), span.sector * CVolumeDevice::kSectorSize,
                           span.count * CVolumeDevice::kSectorSize, static_cast<uint64_t>(info.st_size));
    if (holes == 0)
        return ReserveResult::kReserved;
    // f_bavail leaves out blocks kept for privileged users and counts in units of f_frsize: 1000
    // blocks of 4096 give 4,096,000 bytes. If the query fails, fallocate is left to find a
    // shortage.
    struct statvfs fileSystem;
    if (fstatvfs(Fd(handle), &fileSystem) == 0 &&
        holes > uint64_t{fileSystem.f_bavail} * fileSystem.f_frsize)
        return ReserveResult::kNoSpace;
    if (checkOnly)
        return ReserveResult::kReserved;
    // Data already in a span stays intact, and KEEP_SIZE leaves the file's length alone even for
    // blocks past its end. A span's count must not be zero, because fallocate rejects an empty
    // range.
    for (const SectorSpan& span : spans) {
        int result;
        do {
            result = fallocate(Fd(handle), FALLOC_FL_KEEP_SIZE,
                               static_cast<off_t>(span.sector * CVolumeDevice::kSectorSize),
                               static_cast<off_t>(span.count * CVolumeDevice::kSectorSize));
        } while (result != 0 && errno == EINTR);
        if (result == 0)
            continue;
        if (errno == ENOSPC || errno == EDQUOT)
            return ReserveResult::kNoSpace;
        // A file system that cannot reserve keeps only the free-space check.
        if (errno == EOPNOTSUPP)
            return ReserveResult::kReserved;
        *systemError = errno;
        return ReserveResult::kFailed;
    }
    return ReserveResult::kReserved;
}
