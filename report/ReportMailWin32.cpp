/*
 * Loads the mail library, hands it one message and unloads it again. The texts are converted into
 * local strings of SendReportMail, because the MAPI structures hold only pointers to them and need
 * them until the call returns. Load problems are shown to the user here, while a failed send is
 * only returned to the caller.
 */
#include <windows.h>
#include <mapi.h>

#include <string>

#include "common/TextConv.h"
#include "report/ReportMail.h"
#include "report/ReportMessageBox.h"
#include "report/ReportPaths.h"
#include "report/SupportMail.h"

namespace {

// Simple MAPI takes narrow strings; the original mail client limited its
// header fields to this many characters.
constexpr size_t kMaxFieldChars = 517;
// MAPI_LOGON_UI allows a logon prompt; MAPI_DIALOG lets the user see and edit the message before
// it goes.
constexpr ULONG kSendFlags = MAPI_LOGON_UI | MAPI_DIALOG;
const wchar_t kMailCaption[] = L"VoruvOvi";

// Cuts before converting, so the limit counts wide characters, not bytes.
std::string AnsiField(const std::wstring& text) {
    return WideToAnsi(text.size() > kMaxFieldChars ? text.substr(0, kMaxFieldChars) : text);
}

}  // namespace

bool SendReportMail(const std::wstring& subject, const std::wstring& note, HWND parent,
                    const std::wstring& archivePath) {
    HMODULE library = LoadLibraryW(L"MAPI32.DLL");
    if (library == nullptr) {
        ShowReportMessage(parent, L"Failed to load MAPI32.DLL.", kMailCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    auto sendMail = reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(GetProcAddress(library, "MAPISendMail")));
    if (sendMail == nullptr) {
        ShowReportMessage(parent, L"Invalid MAPI32.DLL, cannot find MAPISendMail.", kMailCaption,
                          MB_OK | MB_ICONERROR);
        FreeLibrary(library);
        return false;
    }

    std::string subjectText = AnsiField(subject);
    // The note is not cut to the field limit; SendErrorReport has already bounded its length.
    std::string noteText = WideToAnsi(note);
    std::string recipientName = AnsiField(VZ_SUPPORT_MAIL_NAME);
    std::string recipientAddress = AnsiField(VZ_SUPPORT_MAIL_ADDRESS);
    std::string attachmentPath = AnsiField(archivePath);
    std::string attachmentName = AnsiField(FileNameOf(archivePath));

    MapiRecipDesc recipient = {};
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = &recipientName[0];
    recipient.lpszAddress = &recipientAddress[0];

    MapiFileDesc attachment = {};
    attachment.nPosition = static_cast<ULONG>(-1);  // not placed in the text
    attachment.lpszPathName = &attachmentPath[0];
    attachment.lpszFileName = &attachmentName[0];

    MapiMessage message = {};
    message.lpszSubject = &subjectText[0];
    message.lpszNoteText = &noteText[0];
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    // Without an archive the file count stays 0 from the initialiser, and the attachment structure
    // is ignored.
    if (!archivePath.empty()) {
        message.nFileCount = 1;
        message.lpFiles = &attachment;
    }

    // The mail program's window is modal for the report: keep the user from
    // pressing Send twice while it is open.
    SetCapture(parent);
    SetFocus(nullptr);
    EnableWindow(parent, FALSE);
    // Session 0 leaves it to MAPISendMail to find or open a session for this call.
    const ULONG result = sendMail(0, reinterpret_cast<ULONG_PTR>(parent), &message, kSendFlags, 0);
    ReleaseCapture();
    // Enabled before it is activated and focused, because a disabled window cannot take the
    // keyboard focus.
    EnableWindow(parent, TRUE);
    SetActiveWindow(nullptr);
    SetActiveWindow(parent);
    SetFocus(parent);

    // sendMail points into the library, so it must not be called after this.
    FreeLibrary(library);
    // A user who cancels in the mail window gives MAPI_USER_ABORT, which counts as not sent.
    return result == SUCCESS_SUCCESS;
}
