// A drive letter that Wine maps to an NTFS image (map-ntfs-drive.sh): the
// volume is locked, converted and released through the same calls as the
// wizard's worker. check-converted.sh then reads the result natively.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeLock.h"

namespace {

class RecordingProgress : public IProgressInfor {
public:
    void SetProgress(float fraction) override { fractions.push_back(fraction); }
    void SetStatusText(const wchar_t* text) override { texts.push_back(text); }
    std::vector<float> fractions;
    std::vector<std::wstring> texts;
};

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

    const std::vector<std::wstring> kTexts = {
        L"Initialize NTFS directory struct...", L"Is converting NTFS to FAT32...",
        L"Process the Fat Table in the FAT32.", L"Converting NTFS to FAT32 is successful."};
    EXPECT_EQ(kTexts, progress.texts);
    ASSERT_FALSE(progress.fractions.empty());
    EXPECT_EQ(0.02f, progress.fractions.front());
    EXPECT_EQ(1.0f, progress.fractions.back());
    for (size_t i = 1; i < progress.fractions.size(); ++i)
        EXPECT_LE(progress.fractions[i - 1], progress.fractions[i]) << i;
}

}  // namespace
