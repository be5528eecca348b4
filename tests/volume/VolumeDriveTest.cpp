// A drive letter mapped by Wine to an image (see map-drive.sh): the volume is
// opened, locked, measured, read, written and released through the same calls
// as a real volume. Wine answers the disk length and geometry control codes
// with "not supported", which the device replaces by the image's size and a
// 255-head, 63-sector geometry.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/volume/VolumeLock.h"

namespace {

const int64_t kImageSectors = 16384;  // 8 MiB

std::string SectorText(const std::vector<char>& buffer, size_t index) {
    return std::string(&buffer[index * 512]);
}

TEST(VolumeDriveTest, LockReadWriteMeasureAndRelease) {
    VolumeHandle volume = OpenAndLockVolume(L'V', nullptr);
    ASSERT_TRUE(IsOpenVolumeHandle(volume));

    CVolumeDevice device(volume);
    std::vector<char> buffer(2 * 512);
    ASSERT_TRUE(device.ReadSectors(buffer.data(), 5, 2));
    EXPECT_EQ("SECTOR 00000005", SectorText(buffer, 0));
    EXPECT_EQ("SECTOR 00000006", SectorText(buffer, 1));

    std::vector<char> text(512, '\0');
    std::strcpy(text.data(), "WRITTEN");
    ASSERT_TRUE(device.WriteSectors(text.data(), 7, 1));
    ASSERT_TRUE(device.ReadSectors(buffer.data(), 7, 2));
    EXPECT_EQ("WRITTEN", SectorText(buffer, 0));
    EXPECT_EQ("SECTOR 00000008", SectorText(buffer, 1));

    EXPECT_FALSE(device.ReadSectors(buffer.data(), kImageSectors - 1, 2));

    EXPECT_EQ(kImageSectors, GetVolumeSectors(volume));
    EXPECT_EQ(kImageSectors, device.QuerySectorCount());
    DiskGeometry geometry = DiskGetDriveGeomtry(volume);
    EXPECT_EQ(255u, geometry.TracksPerCylinder);
    EXPECT_EQ(63u, geometry.SectorsPerTrack);
    EXPECT_EQ(512u, geometry.BytesPerSector);

    ReleaseVolume(volume);
    // Released: the volume opens and locks again.
    VolumeHandle again = OpenAndLockVolume(L'V', nullptr);
    ASSERT_TRUE(IsOpenVolumeHandle(again));
    ReleaseVolume(again);
}

TEST(VolumeDriveTest, OpenByLetterOwnsItsHandle) {
    std::vector<char> buffer(512);
    {
        CVolumeDevice device(kNullVolumeHandle, 'v');  // lower case is accepted
        ASSERT_TRUE(device.OpenByLetter());
        ASSERT_TRUE(device.ReadSectors(buffer.data(), 3, 1));
        EXPECT_EQ("SECTOR 00000003", SectorText(buffer, 0));
    }
    const char kNotLetters[] = {'1', '[', '@', 0};
    for (char letter : kNotLetters) {
        CVolumeDevice device(kNullVolumeHandle, letter);
        EXPECT_FALSE(device.OpenByLetter()) << int(letter);
        EXPECT_FALSE(device.IsOpen());
    }
}

}  // namespace
