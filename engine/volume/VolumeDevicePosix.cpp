#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/SimpleException.h"
#include "engine/volume/SectorTransfer.h"
#include "engine/volume/TransferBuffer.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

namespace {

int Fd(VolumeHandle handle) { return static_cast<int>(handle); }

// pread/pwrite may move fewer bytes than asked; a transfer is whole or failed.
template <typename Transfer, typename Buffer>
bool TransferAll(Transfer transfer, int fd, Buffer buffer, uint64_t bytes, uint64_t offset) {
    uint64_t done = 0;
    while (done < bytes) {
        ssize_t moved = transfer(fd, buffer + done, bytes - done, static_cast<off_t>(offset + done));
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0) {
            if (moved == 0)
                errno = 0;  // end of the image: a short transfer
            return false;
        }
        done += static_cast<uint64_t>(moved);
    }
    return true;
}

// Only the low 32 bits of a count move data, as on Windows.
uint64_t TransferBytes(uint64_t count) {
    return static_cast<uint64_t>(static_cast<uint32_t>(count)) << CVolumeDevice::kSectorShift;
}

bool ByteOffset(uint64_t firstSector, uint64_t* offset) {
    if (firstSector > (UINT64_MAX >> CVolumeDevice::kSectorShift))
        return false;
    *offset = firstSector << CVolumeDevice::kSectorShift;
    return true;
}

int64_t LengthInBytes(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0)
        return -1;
    if (S_ISBLK(info.st_mode)) {
        uint64_t bytes = 0;
        return ioctl(fd, BLKGETSIZE64, &bytes) == 0 ? static_cast<int64_t>(bytes) : -1;
    }
    return S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : -1;
}

// From a write this large on, its pages are handed to the disk at once,
// while the conversion goes on computing the next ones: the flush that ends
// each phase then waits for what is left, not for everything.
const uint64_t kEarlyWritebackBytes = uint64_t{256} << 10;

void StartWriteback(int fd, uint64_t offset, uint64_t bytes) {
    if (bytes >= kEarlyWritebackBytes)
        sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(bytes), SYNC_FILE_RANGE_WRITE);
}

// Writes this large go past the page cache when buffer, offset and length
// are aligned for it: a conversion writes about a gigabyte per million
// files, and copying that into fresh cache pages, then waiting for their
// writeback at the flush, costs more than the disk takes to write it. The
// alignment is TransferBuffer's, which the large writes come from.
const uint64_t kDirectWriteBytes = uint64_t{64} << 10;
const uint64_t kDirectAlignment = TransferBuffer::kAlignment;

bool DirectWriteAligned(const void* buffer, uint64_t bytes, uint64_t offset) {
    return bytes >= kDirectWriteBytes && bytes % kDirectAlignment == 0 && offset % kDirectAlignment == 0 &&
           reinterpret_cast<uintptr_t>(buffer) % kDirectAlignment == 0;
}

// The write with O_DIRECT set on the descriptor for its length only: reads
// (the MFT, clusters of moved files) keep the page cache. False, with errno,
// when it failed; *tried is false when the descriptor or its file system
// took no direct I/O, and nothing was written.
bool WriteDirect(int fd, const char* buffer, uint64_t bytes, uint64_t offset, bool* tried) {
    *tried = false;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_DIRECT) || fcntl(fd, F_SETFL, flags | O_DIRECT) != 0)
        return false;
    *tried = true;
    const bool done = TransferAll(pwrite, fd, buffer, bytes, offset);
    const int writeError = errno;
    // Clearing O_DIRECT cannot fail where setting it worked.
    fcntl(fd, F_SETFL, flags);
    errno = writeError;
    return done;
}

bool WriteCached(int fd, const char* buffer, uint64_t bytes, uint64_t offset) {
    if (bytes == 0)
        return true;
    if (!TransferAll(pwrite, fd, buffer, bytes, offset))
        return false;
    // Only a hint: an error surfaces again at the flush, which is checked.
    StartWriteback(fd, offset, bytes);
    return true;
}

// An aligned write, direct; a device may want a larger alignment (EINVAL):
// the same write, through the cache. Any other failure is the write's own.
bool WriteAligned(int fd, const char* buffer, uint64_t bytes, uint64_t offset) {
    bool tried;
    if (WriteDirect(fd, buffer, bytes, offset, &tried))
        return true;
    if (tried && errno != EINVAL)
        return false;
    return WriteCached(fd, buffer, bytes, offset);
}

// A large write whose buffer lies in 4 KiB blocks as its offset does (a FAT
// copy starts wherever the reserved sectors end) goes as three: the part
// before the first block boundary and the part after the last through the
// cache, the aligned middle directly.
bool Write(int fd, const char* buffer, uint64_t bytes, uint64_t offset) {
    const uint64_t head = (kDirectAlignment - offset % kDirectAlignment) % kDirectAlignment;
    const uint64_t body = bytes > head ? (bytes - head) / kDirectAlignment * kDirectAlignment : 0;
    if (body == 0 || !DirectWriteAligned(buffer + head, body, offset + head))
        return WriteCached(fd, buffer, bytes, offset);
    return WriteCached(fd, buffer, head, offset) && WriteAligned(fd, buffer + head, body, offset + head) &&
           WriteCached(fd, buffer + head + body, bytes - head - body, offset + head + body);
}

}  // namespace

bool SectorsAreHole(VolumeHandle handle, uint64_t firstSector, uint64_t count) {
    uint64_t offset = 0;
    struct stat info;
    if (!IsOpenVolumeHandle(handle) || !ByteOffset(firstSector, &offset) || count > (UINT64_MAX >> 9) ||
        fstat(Fd(handle), &info) != 0 || !S_ISREG(info.st_mode) || offset > static_cast<uint64_t>(INT64_MAX))
        return false;
    // The first data at or after offset; none (ENXIO) past the end.
    const off_t data = lseek(Fd(handle), static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0)
        return errno == ENXIO && offset + (count << CVolumeDevice::kSectorShift) <= static_cast<uint64_t>(info.st_size);
    return static_cast<uint64_t>(data) >= offset + (count << CVolumeDevice::kSectorShift);
}

bool TransferSectors(VolumeHandle handle, TransferDirection direction, void* buffer,
                     uint64_t firstSector, uint64_t count, int* systemError) {
    uint64_t offset;
    const char* bytes = static_cast<const char*>(buffer);
    bool done = ByteOffset(firstSector, &offset);
    if (done && direction == TransferDirection::kRead)
        done = TransferAll(pread, Fd(handle), static_cast<char*>(buffer), TransferBytes(count), offset);
    else if (done && direction == TransferDirection::kWriteCached)
        done = WriteCached(Fd(handle), bytes, TransferBytes(count), offset);
    else if (done)
        done = Write(Fd(handle), bytes, TransferBytes(count), offset);
    *systemError = done ? 0 : errno;
    return done;
}

int64_t CVolumeDevice::QuerySectorCount() {
    int64_t bytes = IsOpen() ? LengthInBytes(Fd(handle)) : -1;
    if (bytes < 0) {
        LogErrorA("IOCTL_DISK_GET_LENGTH_INFO fail, getlasterror %d", errno);
        throw SimpleException(L"IOCTL_DISK_GET_LENGTH_INFO error.", 1);
    }
    return bytes / kSectorSize;
}

// Volumes here are opened by path (OpenVolumePath); there are no drive letters.
bool CVolumeDevice::OpenByLetter() { return false; }

bool CVolumeDevice::CloseVolume() {
    if (IsOpen())
        close(Fd(handle));
    handle = kNullVolumeHandle;
    return true;
}

bool ReleaseVolume(VolumeHandle handle) {
    if (!IsOpenVolumeHandle(handle))
        return true;
    // Both are checked: a delayed write error may surface at either, and
    // close releases the descriptor even when it fails.
    const bool synced = fsync(Fd(handle)) == 0;
    const int syncError = errno;
    const bool closed = close(Fd(handle)) == 0;
    if (!synced)
        errno = syncError;
    return synced && closed;
}

void FlushVolume(VolumeHandle handle) {
    if (!IsOpenVolumeHandle(handle) || fsync(Fd(handle)) != 0) {
        const int error = IsOpenVolumeHandle(handle) ? errno : EBADF;
        LogErrorA("fsync fail, errno %d", error);
        throw SimpleException(FailedCall{L"fsync", error});
    }
}

bool IsWindows2000() { return false; }

int64_t GetVolumeSectors(VolumeHandle handle) {
    int64_t bytes = IsOpenVolumeHandle(handle) ? LengthInBytes(Fd(handle)) : -1;
    return bytes < 0 ? -1 : bytes / CVolumeDevice::kSectorSize;
}

uint32_t LogicalSectorBytes(VolumeHandle handle) {
    struct stat info;
    int bytes = 0;
    if (!IsOpenVolumeHandle(handle) || fstat(Fd(handle), &info) != 0 || !S_ISBLK(info.st_mode) ||
        ioctl(Fd(handle), BLKSSZGET, &bytes) != 0 || bytes < 0)
        return CVolumeDevice::kSectorSize;
    return UsableLogicalSectorBytes(static_cast<uint64_t>(bytes));
}

DiskGeometry DiskGetDriveGeomtry(VolumeHandle handle) {
    // Images have no geometry; 255 heads and 63 sectors a track is what
    // partitioning tools assume for them.
    DiskGeometry geometry = {0, 12 /* FixedMedia */, 255, 63, CVolumeDevice::kSectorSize};
    struct stat info;
    if (!IsOpenVolumeHandle(handle) || fstat(Fd(handle), &info) != 0) {
        LogErrorA("DiskGetDriveGeomtry() is error, last error %d", errno);
        throw SimpleException(L"DiskGetDriveGeomtry is error", 1);
    }
    struct hd_geometry reported;
    if (S_ISBLK(info.st_mode) && ioctl(Fd(handle), HDIO_GETGEO, &reported) == 0 &&
        reported.heads != 0 && reported.sectors != 0) {
        geometry.TracksPerCylinder = reported.heads;
        geometry.SectorsPerTrack = reported.sectors;
    }
    geometry.BytesPerSector = LogicalSectorBytes(handle);
    int64_t bytes = LengthInBytes(Fd(handle));
    uint64_t cylinderBytes = uint64_t{geometry.TracksPerCylinder} * geometry.SectorsPerTrack *
                             CVolumeDevice::kSectorSize;
    geometry.Cylinders = bytes > 0 ? static_cast<int64_t>(static_cast<uint64_t>(bytes) / cylinderBytes) : 0;
    return geometry;
}
