#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One file offered for sending with the error report.
struct ReportFileEntry {
    std::wstring path;
    std::wstring description;  // "log file" or "crash dump file"
    std::wstring sizeText;
    std::wstring type;         // "Text Document" or "DMP File"
    int sendFlag = 1;          // 1 send, 0 do not send, -1 unknown (sent)
};

using ReportFileList = std::vector<ReportFileEntry>;

// Whole kilobytes shown for a file of this size: rounded, at least 1.
uint64_t ReportKilobytes(uint64_t size);

// The size text: kilobytes with the locale's thousands separator and " KB ".
std::wstring ReportSizeText(uint64_t size);

// Offers "log.log" and then "dump0.dmp" from the module folder (ending in a
// backslash). A file that is missing, empty, or still held open by another
// process (the crashed wizard, the supervisor) is left out.
void BuildReportFileList(const std::wstring& moduleFolder, ReportFileList& list);
