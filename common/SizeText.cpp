#include "common/SizeText.h"

#include "common/WinFormat.h"

std::wstring FormatSize(int64_t bytes) {
    static const wchar_t* const kUnits[] = {L"B", L"KB", L"MB", L"GB", L"TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    // Fewer decimals as the integer part grows keeps four significant digits;
    // the unit is chosen before rounding, so 1023.99 KB stays "1024 KB".
    const wchar_t* format = value < 10    ? L"%.3f "
                            : value < 100  ? L"%.2f "
                            : value < 1000 ? L"%.1f "
                                           : L"%.0f ";
    return FormatW(format, value) + kUnits[unit];
}

std::wstring FileSystemTypeName(int type) {
    switch (type) {
        case kFsNtfs: return L"NTFS";
        case kFsFat12: return L"FAT12";
        case kFsFat16: return L"FAT16";
        case kFsFat32: return L"FAT32";
        default: return std::wstring();
    }
}
