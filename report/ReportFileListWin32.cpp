/*
 * Builds the list of files offered with an error report. Each candidate is opened without sharing
 * to learn its size, and one that passes becomes an entry whose size text uses the system locale's
 * separators. Entries are appended to what the caller's list already holds, log before dump.
 */
#include <windows.h>

#include "report/ReportFileList.h"

namespace {

std::wstring LocaleText(LCTYPE item, const wchar_t* fallback) {
    wchar_t text[8];
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, item, text, 8) > 0 && text[0] != 0)
        return text;
    return fallback;
}

// Opens without sharing: fails while anyone else has the file open.
HANDLE OpenExclusively(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes size only on success.
bool ReportFileSize(const std::wstring& path, uint64_t& size) {
    HANDLE file = OpenExclusively(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER length;
    const bool known = GetFileSizeEx(file, &length) != 0;
    // Closed at once: an exclusive handle kept longer would block the later opening for packing.
    CloseHandle(file);
    if (!known || length.QuadPart <= 0)
        return false;
    size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

void AddIfOffered(const std::wstring& path, const wchar_t* description, const wchar_t* type,
                  ReportFileList& list) {
    uint64_t size = 0;
    if (!ReportFileSize(path, size))
        return;
    ReportFileEntry entry;
    entry.path = path;
    entry.description = description;
    entry.sizeText = ReportSizeText(size);
    entry.type = type;
    entry.sendFlag = 1;
    list.push_back(entry);
}

}  // namespace

std::wstring ReportSizeText(uint64_t size) {
    const std::wstring digits = std::to_wstring(ReportKilobytes(size));
    // The format structure points into these two strings, so they must live until GetNumberFormatW
    // returns.
    std::wstring decimal = LocaleText(LOCALE_SDECIMAL, L".");
    std::wstring thousands = LocaleText(LOCALE_STHOUSAND, L",");
    NUMBERFMTW format = {};
    format.NumDigits = 0;
    format.LeadingZero = 0;
    // Groups of three digits: 1234567 becomes 1,234,567 when the separator is a comma.
    format.Grouping = 3;
    format.lpDecimalSep = &decimal[0];
    format.lpThousandSep = &thousands[0];
    format.NegativeOrder = 1;
    wchar_t text[64];
    // If formatting fails, the plain digits are shown without separators.
    if (GetNumberFormatW(LOCALE_SYSTEM_DEFAULT, 0, digits.c_str(), &format, text, 64) <= 0)
        return digits + L" KB ";
    return std::wstring(text) + L" KB ";
}

void BuildReportFileList(const std::wstring& moduleFolder, ReportFileList& list) {
    AddIfOffered(moduleFolder + L"log.log", L"log file", L"Text Document", list);
    AddIfOffered(moduleFolder + L"dump0.dmp", L"crash dump file", L"DMP File", list);
}
