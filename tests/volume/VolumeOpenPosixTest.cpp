// Opening volumes by path: what must be refused before anything is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <sstream>

#include "common/SimpleException.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "tests/support/TestSupport.h"

namespace {

// A block device that is mounted right now, from /proc/self/mountinfo.
std::string SomeMountedBlockDevice() {
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mountinfo, line)) {
        size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::istringstream rest(line.substr(dash + 3));
        std::string type, source;
        struct stat info;
        if (rest >> type >> source && source.rfind("/dev/", 0) == 0 &&
            stat(source.c_str(), &info) == 0 && S_ISBLK(info.st_mode))
            return source;
    }
    return "";
}

TEST(VolumeOpenTest, RefusesWhatIsNotAVolume) {
    TempDir dir;
    const struct {
        const char* why;
        std::string path;
    } kCases[] = {
        {"missing", (dir.path() / "missing.img").string()},
        {"a folder", dir.path().string()},
        {"a character device", "/dev/null"},
    };
    for (const auto& c : kCases) {
        std::string whyNot;
        EXPECT_EQ(kInvalidVolumeHandle, OpenVolumePath(c.path, false, &whyNot)) << c.why;
        EXPECT_NE(std::string::npos, whyNot.find(c.path)) << c.why << ": " << whyNot;
    }
}

TEST(VolumeOpenTest, RefusesToWriteAMountedDevice) {
    std::string device = SomeMountedBlockDevice();
    if (device.empty())
        GTEST_SKIP() << "no mounted block device on this machine";
    std::string whyNot;
    EXPECT_EQ(kInvalidVolumeHandle, OpenVolumePath(device, true, &whyNot));
    EXPECT_NE(std::string::npos, whyNot.find("mounted")) << whyNot;
}

TEST(VolumeOpenTest, ImageOpensReadOnlyAndForWriting) {
    TempDir dir;
    WriteWholeFile(dir.path() / "v.img", std::string(4096, 'a'));
    std::string whyNot;
    for (bool forWriting : {false, true}) {
        VolumeHandle handle = OpenVolumePath((dir.path() / "v.img").string(), forWriting, &whyNot);
        ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
        EXPECT_EQ(8, GetVolumeSectors(handle));
        DiskGeometry geometry = DiskGetDriveGeomtry(handle);
        EXPECT_EQ(255u, geometry.TracksPerCylinder);
        EXPECT_EQ(63u, geometry.SectorsPerTrack);
        close(static_cast<int>(handle));
    }
}

// The last writes of a conversion can fail only when they are flushed: a
// failed fsync or close is reported with the system's reason. fsync of a
// pipe fails (EINVAL) as that of a failing disk fails (EIO).
TEST(VolumeOpenTest, FailedFlushAndCloseAreReported) {
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    try {
        FlushVolume(pipeEnds[1]);
        ADD_FAILURE() << "fsync of a pipe succeeded";
    } catch (const SimpleException& error) {
        EXPECT_EQ(SimpleException::kSystemCall, error.code);
        EXPECT_EQ(L"fsync", error.message);
        EXPECT_EQ(EINVAL, error.systemError);
    }
    errno = 0;
    EXPECT_FALSE(ReleaseVolume(pipeEnds[1]));
    EXPECT_EQ(EINVAL, errno);
    EXPECT_EQ(-1, fcntl(pipeEnds[1], F_GETFD)) << "the descriptor is released all the same";
    close(pipeEnds[0]);

    TempDir dir;
    WriteWholeFile(dir.path() / "v.img", std::string(4096, 'a'));
    std::string whyNot;
    VolumeHandle handle = OpenVolumePath((dir.path() / "v.img").string(), true, &whyNot);
    ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
    EXPECT_NO_THROW(FlushVolume(handle));
    EXPECT_TRUE(ReleaseVolume(handle));
}

}  // namespace

// Sectors of an image file are known to read as zeros only where the file
// system keeps a hole; data, even zero data, and sectors past the end are
// read as usual.
TEST(VolumeOpenTest, HolesOfAnImageAreKnownZeros) {
    TempDir dir;
    const std::string path = (dir.path() / "sparse.img").string();
    const int fd = open(path.c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    // 1 MiB of hole, 64 KiB of data at 1 MiB (zeros written are data), 1 MiB of hole.
    const std::string zeros(64 << 10, '\0');
    ASSERT_EQ(static_cast<ssize_t>(zeros.size()), pwrite(fd, zeros.data(), zeros.size(), 1 << 20));
    ASSERT_EQ(0, ftruncate(fd, 2 * (1 << 20) + (64 << 10)));
    close(fd);
    std::string whyNot;
    const VolumeHandle handle = OpenVolumePath(path, false, &whyNot);
    ASSERT_TRUE(IsOpenVolumeHandle(handle)) << whyNot;
    CVolumeDevice device(handle, 0);
    if (!device.KnownZeros(0, 1))
        GTEST_SKIP() << "this file system reports no holes";
    const struct {
        uint64_t sector, count;
        bool zeros;
    } kCases[] = {
        {0, 2048, true},        // the first hole
        {0, 2049, false},       // reaching into the data
        {2048, 1, false},       // the data
        {2048 + 128, 1, true},  // the hole after it
        {2048 + 128, 2048, true},
        {2048 + 128, 2049, false},  // past the end
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.zeros, device.KnownZeros(c.sector, c.count)) << c.sector << "+" << c.count;
    ReleaseVolume(handle);
}
