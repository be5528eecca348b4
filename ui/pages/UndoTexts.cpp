#include "ui/pages/UndoTexts.h"

#include "common/WinFormat.h"

const wchar_t kPutBackNote[] = L"    The conversion can be put back until the FAT32 volume is written to.";

const wchar_t kNextStartOffersPutBack[] =
    L"\nThe next start of VuzaZeduvu offers to put the NTFS volume back as it was.";

std::wstring InterruptedConversionQuestion(wchar_t driveLetter) {
  return FormatW(L"The conversion of the volume '%c:' to FAT32 stopped before it finished: the volume is "
                 L"neither the NTFS volume it was nor a FAT32 volume.\n"
                 L"Would you like to put the NTFS volume back now?",
                 driveLetter);
}

std::wstring PutBackInsteadQuestion(wchar_t driveLetter) {
  return FormatW(L"The volume '%c:' was converted from NTFS by VuzaZeduvu and has not been written to since.\n"
                 L"Would you like to put the NTFS volume back as it was, instead of converting it with the "
                 L"built-in disk tool in Windows?",
                 driveLetter);
}

std::wstring PutBackDoneText(wchar_t driveLetter) {
  return FormatW(L"The volume '%c:' is the NTFS volume it was before the conversion.", driveLetter);
}

std::wstring PutBackFailedText(wchar_t driveLetter, const std::wstring& why) {
  return FormatW(L"The volume '%c:' was not put back:\n%s", driveLetter, why.c_str());
}

std::wstring VolumeNotOpenedText(wchar_t driveLetter) {
  return FormatW(L"Opening the volume '%c:' is failed, \n"
                 L"please try to close the programs that is running on this volume.",
                 driveLetter);
}

std::wstring VolumeNotClosedText(wchar_t driveLetter, const wchar_t* after, unsigned long systemError) {
  return FormatW(L"Closing the volume '%c:' after %s failed (system error %lu): what was written may not all "
                 L"have reached the disk.",
                 driveLetter, after, systemError);
}
