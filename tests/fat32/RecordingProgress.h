#pragma once
// A progress sink that keeps everything a conversion reports, and the checks
// every successful conversion's report must pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ProgressInfor.h"

class RecordingProgress : public IProgressInfor {
public:
    void SetProgress(float fraction) override { fractions.push_back(fraction); }
    void SetStatusText(const wchar_t* text) override { texts.push_back(text); }
    std::vector<float> fractions;
    std::vector<std::wstring> texts;
};

// The four stage texts in order, the bar from 0.02 to 1.0, never going back.
inline void ExpectSuccessfulConversionReport(const RecordingProgress& progress) {
    const std::vector<std::wstring> kTexts = {
        L"Initialize NTFS directory struct...", L"Is converting NTFS to FAT32...",
        L"Process the Fat Table in the FAT32.", L"Converting NTFS to FAT32 is successful."};
    EXPECT_EQ(kTexts, progress.texts);
    ASSERT_FALSE(progress.fractions.empty());
    EXPECT_EQ(0.02f, progress.fractions.front());
    EXPECT_EQ(1.0f, progress.fractions.back());
    for (size_t i = 1; i < progress.fractions.size(); ++i)
        EXPECT_LE(progress.fractions[i - 1], progress.fractions[i]) << "the bar went back at " << i;
}
