#pragma once
#include <string>

#include "report/ReportFileList.h"

// Packs every entry whose send flag is not 0 and whose file exists into a
// ZIP archive at archivePath, created anew on the first such file. Returns
// the number of files added.
int PackReportArchive(const ReportFileList& entries, const std::wstring& archivePath);
