#include "report/Dlg.h"

#include <shellapi.h>

#include "common/WinFormat.h"
#include "report/Details.h"
#include "report/ReportMessages.h"
#include "report/ReportPaths.h"
#include "report/ReportProgram.h"
#include "report/ReportResource.h"
#include "report/ReportSend.h"

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverTimerPeriod = 80;  // milliseconds
constexpr WPARAM kDescriptionLimit = 131072;
constexpr int kBannerLeftMargin = 22;
constexpr int kBannerTopMargin = 8;
// The hand cursor of the old help viewer, for systems without IDC_HAND.
constexpr int kHelpViewerHandCursor = 106;

}  // namespace

CDlg::CDlg() : CDialogBase(IDD_ERROR_REPORT) {
    icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_REPORT_PROGRAM_ICON));
}

CDlg::~CDlg() {
    if (programIcon_ != nullptr)
        DestroyIcon(programIcon_);
    if (handCursorOwned_ && handCursor_ != nullptr)
        DestroyCursor(handCursor_);
}

BOOL CDlg::OnInitDialog() {
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    programPath_ = ProgramPath();
    moduleFolder_ = ModuleFolderOf(programPath_);

    const std::wstring product = ProductName();
    banner_.SubclassDlgItem(IDC_REPORT_BANNER, hwnd_);
    banner_.SetTextColor(RGB(0, 0, 0));
    banner_.SetBackgroundColor(RGB(255, 255, 255));
    banner_.SetBold(true);
    SetWindowTextW(banner_.GetSafeHwnd(),
                   FormatW(L"%s has encountered a problem and needs to close.  We are sorry for the inconvenience.",
                           product.c_str())
                       .c_str());
    banner_.SetMargins(kBannerLeftMargin, kBannerTopMargin);
    SetWindowTextW(hwnd_, product.c_str());

    iconStatic_.SubclassDlgItem(IDC_REPORT_ICON, hwnd_);
    iconStatic_.SetBackgroundColor(RGB(255, 255, 255));
    programIcon_ = ExtractIconW(GetModuleHandleW(nullptr), programPath_.c_str(), 0);
    if (reinterpret_cast<UINT_PTR>(programIcon_) <= 1)
        programIcon_ = nullptr;
    iconStatic_.SetIcon(programIcon_ != nullptr ? programIcon_ : icon_);

    pleaseTell_.SubclassDlgItem(IDC_REPORT_PLEASE_TELL, hwnd_);
    pleaseTell_.SetBold(true);

    SendDlgItemMessageW(hwnd_, IDC_REPORT_DESCRIPTION, EM_SETLIMITTEXT, kDescriptionLimit, 0);

    clickHere_.SubclassDlgItem(IDC_REPORT_CLICK_HERE, hwnd_);
    clickHere_.SetVisitedColour(RGB(0, 0, 255));
    clickHere_.EnableURL(false);
    clickHere_.EnableTooltip(false);
    clickHere_.SetNotifyParent(true);

    BuildReportFileList(moduleFolder_, entries_);
    ChooseHandCursor();
    SetTimer(hwnd_, kHoverTimer, kHoverTimerPeriod, nullptr);
    return TRUE;
}

void CDlg::ChooseHandCursor() {
    handCursor_ = LoadCursorW(nullptr, IDC_HAND);
    if (handCursor_ != nullptr)
        return;
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    std::wstring helpViewer(windows, length);
    if (helpViewer.back() != L'\\')
        helpViewer += L'\\';
    helpViewer += L"winhlp32.exe";
    HMODULE module = LoadLibraryExW(helpViewer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr)
        return;
    HCURSOR cursor = LoadCursorW(module, MAKEINTRESOURCEW(kHelpViewerHandCursor));
    if (cursor != nullptr) {
        // A copy outlives the library it came from.
        handCursor_ = CopyCursor(cursor);
        handCursorOwned_ = handCursor_ != nullptr;
    }
    FreeLibrary(module);
}

void CDlg::TrackIconHover() {
    POINT mouse;
    RECT iconRect;
    if (!GetCursorPos(&mouse) || !GetWindowRect(iconStatic_.GetSafeHwnd(), &iconRect))
        return;
    const bool inside = PtInRect(&iconRect, mouse) != 0;
    if (inside && !overIcon_) {
        overIcon_ = true;
        if (handCursor_ != nullptr)
            previousCursor_ = SetCursor(handCursor_);
    } else if (!inside && overIcon_) {
        overIcon_ = false;
        if (handCursor_ != nullptr)
            SetCursor(previousCursor_);
    }
}

void CDlg::OnSend() {
    const HWND box = GetDlgItem(hwnd_, IDC_REPORT_DESCRIPTION);
    const int length = GetWindowTextLengthW(box);
    std::wstring note(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(box, &note[0], length + 1);
    note.resize(wcslen(note.c_str()));
    if (SendErrorReport(hwnd_, programPath_, entries_, note))
        EndDialog(IDOK);
}

bool CDlg::OnCommand(WORD id, WORD code, HWND control) {
    switch (id) {
    case IDC_REPORT_SEND:
        OnSend();
        return true;
    case IDC_REPORT_DONT_SEND:
        EndDialog(IDCANCEL);
        return true;
    default:
        return CDialogBase::OnCommand(id, code, control);
    }
}

bool CDlg::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
    if (message == XHyperLinkClickedMessage()) {
        if (!entries_.empty()) {
            CDetails details(entries_);
            details.DoModal(hwnd_);
        }
        result = TRUE;
        return true;
    }
    switch (message) {
    case WM_TIMER:
        if (wParam != kHoverTimer)
            return false;
        TrackIconHover();
        result = TRUE;
        return true;
    case WM_SETCURSOR:
        if (!overIcon_ || handCursor_ == nullptr)
            return false;
        SetCursor(handCursor_);
        SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
        result = TRUE;
        return true;
    case WM_DESTROY:
        KillTimer(hwnd_, kHoverTimer);
        return false;
    default:
        return false;
    }
}
