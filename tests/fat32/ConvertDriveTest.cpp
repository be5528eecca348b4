// A drive letter that Wine maps to an NTFS image (map-ntfs-drive.sh): the
// volume is locked, converted and released through the same calls as the
// wizard's worker. check-converted.sh then reads the result natively.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeLock.h"
#include "tests/fat32/RecordingProgress.h"

namespace {

TEST(ConvertDriveTest, ConvertsTheLockedDrive) {
    VolumeHandle volume = OpenAndLockVolume(L'W', nullptr);
    ASSERT_TRUE(IsOpenVolumeHandle(volume));
    RecordingProgress progress;
    std::wstring failure;
    try {
        ConvertNtfsToFat32(&progress, volume);
    } catch (const SimpleException& e) {
        failure = e.message;
    }
    ReleaseVolume(volume);
    ASSERT_EQ(L"", failure) << WideToAnsi(failure);

    ExpectSuccessfulConversionReport(progress);
}

}  // namespace
