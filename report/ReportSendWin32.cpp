/*
 * Runs one send attempt: pack the files, mail the result, and show a message if the mail did not
 * go. Packing comes first because its count decides whether the archive is attached. The result
 * tells the dialog whether it may close, not whether the mail was sent.
 */
#include <windows.h>

#include "common/WinFormat.h"
#include "report/ReportArchive.h"
#include "report/ReportMail.h"
#include "report/ReportMessageBox.h"
#include "report/ReportPaths.h"
#include "report/ReportSend.h"
#include "report/SupportMail.h"

namespace {

constexpr size_t kMaxNoteChars = 65533;

}  // namespace

bool SendErrorReport(HWND dialog, const std::wstring& programPath, const ReportFileList& entries,
                     const std::wstring& note) {
    const std::wstring appName = ApplicationNameOf(programPath);
    const std::wstring subject = FormatW(L"Error report for %s", appName.c_str());
    const std::wstring noteText = note.substr(0, kMaxNoteChars);

    const std::wstring archivePath = ArchivePathFor(programPath);
    const int packed = PackReportArchive(entries, archivePath);
    // Either a packed file or a note is enough to go on.
    if (packed == 0 && noteText.empty()) {
        ShowReportMessage(dialog, L"Please select a file to send, or enter  \r\na message describing the problem.",
                          appName.c_str(), MB_OK);
        return false;
    }
    // An empty path makes SendReportMail leave out the attachment.
    const std::wstring attachment = packed > 0 ? archivePath : std::wstring();

    bool sent = false;
    try {
        sent = SendReportMail(subject, noteText, dialog, attachment);
    } catch (...) {
        // An exception counts as not sent, so the user still gets the message below.
        sent = false;
    }
    if (!sent) {
        const std::wstring text =
            FormatW(L"The error report was not sent.  Please send the file\r\n    '%s'\r\nto %s.", attachment.c_str(),
                    VZ_SUPPORT_MAIL_ADDRESS);
        ShowReportMessage(dialog, text.c_str(), appName.c_str(), MB_OK);
    }
    return true;
}
