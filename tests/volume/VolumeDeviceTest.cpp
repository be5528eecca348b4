// The sector device over an image file: transfers, short transfers and the
// progress counting that drives the conversion's progress bar.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include "common/PageMemory.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "tests/support/TestSupport.h"
#include "tests/volume/ImageHandle.h"

namespace {

struct RecordingProgress : IProgressInfor {
    std::vector<float> reports;
    void SetProgress(float fraction) override { reports.push_back(fraction); }
    void SetStatusText(const wchar_t*) override {}
};

// An image of `sectors` sectors, sector n starting with its number.
class ImageFixture : public ::testing::Test {
protected:
    void MakeImage(uint32_t sectors) {
        std::string bytes(size_t{sectors} * 512, '\0');
        for (uint32_t sector = 0; sector < sectors; ++sector)
            std::memcpy(&bytes[size_t{sector} * 512], &sector, sizeof sector);
        path_ = dir_.path() / "volume.img";
        WriteWholeFile(path_, bytes);
        handle_ = OpenImageHandle(path_.string());
        ASSERT_TRUE(IsOpenVolumeHandle(handle_));
    }
    void TearDown() override {
        if (IsOpenVolumeHandle(handle_))
            CloseImageHandle(handle_);
    }
    TempDir dir_;
    std::filesystem::path path_;
    VolumeHandle handle_ = kInvalidVolumeHandle;
};

uint32_t SectorNumber(const std::vector<char>& buffer, size_t index) {
    uint32_t number;
    std::memcpy(&number, &buffer[index * 512], sizeof number);
    return number;
}

TEST_F(ImageFixture, ReadsAndWritesWholeSectorsAtSectorOffsets) {
    MakeImage(64);
    CVolumeDevice device(handle_);
    std::vector<char> buffer(4 * 512);
    ASSERT_TRUE(device.ReadSectors(buffer.data(), 10, 4));
    EXPECT_EQ(10u, SectorNumber(buffer, 0));
    EXPECT_EQ(13u, SectorNumber(buffer, 3));

    std::vector<char> pattern(512, 'w');
    ASSERT_TRUE(device.WriteSectors(pattern.data(), 20, 1));
    ASSERT_TRUE(device.ReadSectors(buffer.data(), 19, 3));
    EXPECT_EQ(19u, SectorNumber(buffer, 0));
    EXPECT_EQ(0, std::memcmp(&buffer[512], pattern.data(), 512));
    EXPECT_EQ(21u, SectorNumber(buffer, 2));
}

// Large writes from aligned memory at aligned offsets may go past the page
// cache (Linux: O_DIRECT for the one write), so may the aligned middle of
// one whose memory and offset are alike past a 4 KiB boundary; every other
// write goes through it. Either way each lands where it is aimed, and the reads after them,
// also small and unaligned ones, see them.
TEST_F(ImageFixture, LargeWritesLandWhereAimedWhateverTheirAlignment) {
    MakeImage(8192);
    PageBuffer memory;
    char* aligned = static_cast<char*>(memory.Allocate(size_t{1} << 21));
    struct Case {
        const char* what;
        size_t bufferOffset;
        uint64_t firstSector;
        uint32_t sectors;
    };
    const Case cases[] = {
        {"aligned, 1 MiB", 0, 8, 2048},
        {"aligned, 64 KiB", 0, 4096, 128},
        {"offset one sector past 4 KiB", 0, 2057, 256},
        {"memory one sector past 4 KiB", 512, 6144, 256},
        {"odd length", 0, 7000, 129},
        // Memory and offset alike past a 4 KiB boundary: the aligned middle
        // may go past the cache, the rest through it.
        {"memory and offset one sector past 4 KiB", 512, 4225, 1015},
        {"memory and offset three sectors past, with a tail", 1536, 5251, 500},
        {"memory and offset one sector past, middle under 64 KiB", 512, 2401, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char* data = aligned + c.bufferOffset;
        const size_t bytes = size_t{c.sectors} * 512;
        for (size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<char>(i * 7 + c.firstSector);
        CVolumeDevice device(handle_);
        ASSERT_TRUE(device.WriteSectors(data, c.firstSector, c.sectors));
#ifndef _WIN32
        // O_DIRECT is for the write alone: later reads use the cache and
        // may be unaligned.
        EXPECT_EQ(0, fcntl(static_cast<int>(handle_), F_GETFL) & O_DIRECT);
#endif
        std::vector<char> before(3 * 512);
        ASSERT_TRUE(device.ReadSectors(before.data(), c.firstSector - 1, 3));
        EXPECT_EQ(c.firstSector - 1, SectorNumber(before, 0));  // untouched
        EXPECT_EQ(0, std::memcmp(&before[512], data, 1024));
        std::vector<char> back(bytes + 512);
        ASSERT_TRUE(device.ReadSectors(back.data(), c.firstSector, c.sectors + 1));
        EXPECT_EQ(0, std::memcmp(back.data(), data, bytes));
        EXPECT_EQ(c.firstSector + c.sectors, SectorNumber(back, c.sectors));  // untouched
    }
}

TEST_F(ImageFixture, ShortTransferFailsAndLogs) {
    MakeImage(64);
    CVolumeDevice device(handle_);
    std::vector<char> buffer(8 * 512);
    // Only 5 sectors are left after sector 59.
    EXPECT_FALSE(device.ReadSectors(buffer.data(), 59, 8));
    EXPECT_TRUE(device.ReadSectors(buffer.data(), 59, 5));
    EXPECT_EQ(63u, SectorNumber(buffer, 4));
}

TEST_F(ImageFixture, DeviceOverACallersHandleNeverClosesIt) {
    MakeImage(8);
    { CVolumeDevice borrowed(handle_); }
    CVolumeDevice again(handle_);
    std::vector<char> buffer(512);
    EXPECT_TRUE(again.ReadSectors(buffer.data(), 1, 1));

    CVolumeDevice notOpen;
    EXPECT_FALSE(notOpen.ReadSectors(buffer.data(), 0, 1));
    EXPECT_FALSE(notOpen.WriteSectors(buffer.data(), 0, 1));
}

TEST_F(ImageFixture, LengthAndGeometryOfAnImage) {
    MakeImage(2048);
    CVolumeDevice device(handle_);
    EXPECT_EQ(2048, device.QuerySectorCount());
    EXPECT_EQ(2048, GetVolumeSectors(handle_));
}

TEST_F(ImageFixture, ProgressCounting) {
    MakeImage(2048);
    std::vector<char> buffer(1024 * 512);

    // Read mode: the total grows with every read, a report needs 1 % of it.
    {
        RecordingProgress progress;
        CVolumeDevice device(handle_);
        device.progressSink = &progress;
        device.progressTotal = 102400;
        ASSERT_TRUE(device.ReadSectors(buffer.data(), 0, 1024));
        ASSERT_EQ(1u, progress.reports.size());
        EXPECT_FLOAT_EQ(0.01f, progress.reports[0]);
        EXPECT_EQ(103424, device.progressTotal);
        ASSERT_TRUE(device.ReadSectors(buffer.data(), 0, 1023));  // step is now 1034
        EXPECT_EQ(1u, progress.reports.size());
        // Writes are not counted in read mode.
        ASSERT_TRUE(device.WriteSectors(buffer.data(), 0, 1024));
        EXPECT_EQ(1024 + 1023, device.progressDone);
    }
    // Write mode: a fixed total, reads not counted.
    {
        RecordingProgress progress;
        CVolumeDevice device(handle_);
        device.progressSink = &progress;
        device.countReads = 0;
        device.progressTotal = 1000;
        ASSERT_TRUE(device.WriteSectors(buffer.data(), 0, 10));
        ASSERT_EQ(1u, progress.reports.size());
        EXPECT_FLOAT_EQ(0.01f, progress.reports[0]);
        EXPECT_EQ(1000, device.progressTotal);
        ASSERT_TRUE(device.ReadSectors(buffer.data(), 0, 500));
        EXPECT_EQ(10, device.progressDone);
    }
    // A total below 100 gives a step of 0: every counted call reports, even a
    // failed one.
    {
        RecordingProgress progress;
        CVolumeDevice device(handle_);
        device.progressSink = &progress;
        device.countReads = 0;
        device.progressTotal = 50;
        device.WriteSectors(buffer.data(), 0, 1);
        device.WriteSectors(buffer.data(), 5000, 1);  // past the end: fails, still counted
        EXPECT_EQ(2u, progress.reports.size());
        EXPECT_EQ(2, device.progressDone);
    }
    // No sink: nothing is counted at all.
    {
        CVolumeDevice device(handle_);
        device.progressTotal = 100;
        ASSERT_TRUE(device.ReadSectors(buffer.data(), 0, 100));
        EXPECT_EQ(0, device.progressDone);
        EXPECT_EQ(100, device.progressTotal);
    }
}

}  // namespace
