#pragma once
#include <string>

// What the wizard says about the undo data a conversion keeps in the volume,
// and about a volume it could not close, each sentence in one place.

// The note line under the volume's details before an NTFS-to-FAT32 run.
extern const wchar_t kPutBackNote[];
// Added to the message of a conversion that stopped after it began to change
// what NTFS uses: the wizard's next start finds it and offers the way back.
extern const wchar_t kNextStartOffersPutBack[];

// Asked at start-up for a volume whose conversion stopped half-way.
std::wstring InterruptedConversionQuestion(wchar_t driveLetter);
// Asked before the FAT-to-NTFS tool runs on a volume whose conversion can
// still be put back.
std::wstring PutBackInsteadQuestion(wchar_t driveLetter);

std::wstring PutBackDoneText(wchar_t driveLetter);
// why: the engine's sentence, or the wizard's own.
std::wstring PutBackFailedText(wchar_t driveLetter, const std::wstring& why);

std::wstring VolumeNotOpenedText(wchar_t driveLetter);
// after: what was done to the volume, such as L"the conversion".
std::wstring VolumeNotClosedText(wchar_t driveLetter, const wchar_t* after, unsigned long systemError);
