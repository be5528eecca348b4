#include "report/Details.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "common/TextConv.h"
#include "report/FileContents.h"
#include "report/ReportPaths.h"
#include "report/ReportResource.h"

namespace {

constexpr DWORD kMaxShownBytes = 65536;
// Zero padding after the bytes read; the views treat it as file content.
constexpr DWORD kPadding = 32;
constexpr WPARAM kTextLimit = 268435455;
const wchar_t kBannerText[] = L"    Please uncheck any files you do not wish to send.";

enum Column { kSendColumn, kNameColumn, kDescriptionColumn, kTypeColumn, kSizeColumn };

}  // namespace

CDetails::CDetails(ReportFileList& entries) : CDialogBase(IDD_REPORT_CONTENTS), entries_(entries) {}

CDetails::~CDetails() {
    if (textFont_ != nullptr) {
        if (hwnd_ != nullptr && IsWindow(hwnd_))
            SendDlgItemMessageW(hwnd_, IDC_CONTENTS_TEXT, WM_SETFONT, 0, FALSE);
        DeleteObject(textFont_);
    }
}

BOOL CDetails::OnInitDialog() {
    banner_.SubclassDlgItem(IDC_CONTENTS_BANNER, hwnd_);
    banner_.SetTextColor(RGB(0, 0, 255));
    banner_.SetBackgroundColor(RGB(255, 255, 255));
    banner_.SetMargins(0, 4);
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(banner_.GetSafeHwnd(), WM_GETFONT, 0, 0)), sizeof font, &font);
    font.lfHeight += font.lfHeight < 0 ? -2 : 2;  // two units taller
    font.lfWeight = FW_NORMAL;
    banner_.SetFont(font);
    SetWindowTextW(banner_.GetSafeHwnd(), kBannerText);

    text_.SubclassDlgItem(IDC_CONTENTS_TEXT, hwnd_);
    LOGFONTW textFont = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(text_.GetSafeHwnd(), WM_GETFONT, 0, 0)), sizeof textFont,
               &textFont);
    wcscpy(textFont.lfFaceName, L"Courier New");
    textFont_ = CreateFontIndirectW(&textFont);
    SendMessageW(text_.GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(textFont_), FALSE);
    SendMessageW(text_.GetSafeHwnd(), EM_SETLIMITTEXT, kTextLimit, 0);

    SetUpList();
    return TRUE;
}

void CDetails::SetUpList() {
    list_.SubclassDlgItem(IDC_CONTENTS_LIST, hwnd_);
    const HWND list = list_.GetSafeHwnd();
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP,
                 LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    RECT window;
    GetWindowRect(list, &window);
    const int width = window.right - window.left - 2;
    const int send = width * 9 / 64;
    const int name = width * 18 / 64;
    const int description = width * 17 / 64;
    const int type = width * 12 / 64;
    list_.InsertColumn(kSendColumn, L"Send", LVCFMT_LEFT, send);
    list_.InsertColumn(kNameColumn, L"Name", LVCFMT_LEFT, name);
    list_.InsertColumn(kDescriptionColumn, L"Description", LVCFMT_LEFT, description);
    list_.InsertColumn(kTypeColumn, L"Type", LVCFMT_LEFT, type);
    list_.InsertColumn(kSizeColumn, L"Size", LVCFMT_RIGHT, width - (send + name + description + type) - 2);

    CXHeaderCtrl& header = list_.Header();
    header.LoadCheckImages();
    header.SetItemImage(kSendColumn, CXHeaderCtrl::kUnchecked);
    for (int column = kNameColumn; column <= kSizeColumn; ++column)
        header.SetItemImage(column, CXHeaderCtrl::kNoImage);

    for (size_t index = 0; index < entries_.size(); ++index) {
        const ReportFileEntry& entry = entries_[index];
        const int row = list_.InsertItem(static_cast<int>(index), L"");
        if (row < 0)
            continue;
        // An unknown flag (-1) means "send", and shows as such.
        list_.SetCheckbox(row, kSendColumn, entry.sendFlag != 0 ? 1 : 0);
        list_.SetItemText(row, kNameColumn, FileNameOf(entry.path));
        list_.SetItemText(row, kDescriptionColumn, entry.description);
        list_.SetItemText(row, kTypeColumn, entry.type);
        list_.SetItemText(row, kSizeColumn, entry.sizeText);
    }
    list_.UpdateHeaderCheck(kSendColumn);
}

int CDetails::RowUnderMouse() const {
    const DWORD position = GetMessagePos();
    LVHITTESTINFO hit = {};
    hit.pt = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    ScreenToClient(list_.GetSafeHwnd(), &hit.pt);
    return static_cast<int>(SendMessageW(list_.GetSafeHwnd(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

void CDetails::ShowFileContents(int row) {
    SetDlgItemTextW(hwnd_, IDC_CONTENTS_NAME, L"");
    if (row < 0 || static_cast<size_t>(row) >= entries_.size())
        return;
    const ReportFileEntry& entry = entries_[static_cast<size_t>(row)];
    HANDLE file =
        CreateFileW(entry.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0) {
        CloseHandle(file);
        return;
    }
    const HCURSOR oldCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const DWORD amount = size.QuadPart < kMaxShownBytes ? static_cast<DWORD>(size.QuadPart) : kMaxShownBytes;
    std::vector<uint8_t> buffer(amount + kPadding, 0);
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), amount, &got, nullptr))
        got = 0;
    CloseHandle(file);

    if (got > 0) {
        SetDlgItemTextW(hwnd_, IDC_CONTENTS_NAME, FileNameOf(entry.path).c_str());
        SetDlgItemTextW(hwnd_, IDC_CONTENTS_DESCRIPTION, entry.description.c_str());
        const HWND box = text_.GetSafeHwnd();
        if (LooksLikeText(buffer.data(), got)) {
            const char* bytes = reinterpret_cast<const char*>(buffer.data());
            SetWindowTextW(box, AnsiToWide(std::string(bytes, strnlen(bytes, got))).c_str());
        } else {
            const std::wstring dump = AnsiToWide(FormatHexDump(buffer.data(), got));
            SendMessageW(box, WM_SETREDRAW, FALSE, 0);
            const int end = GetWindowTextLengthW(box);
            SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), end);
            SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(dump.c_str()));
            SendMessageW(box, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(box, nullptr, TRUE);
            SendMessageW(box, EM_SETSEL, 0, 0);
            SendMessageW(box, EM_SCROLLCARET, 0, 0);
        }
    }
    SetCursor(oldCursor);
}

bool CDetails::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) {
    if (message != WM_NOTIFY)
        return false;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->hwndFrom != list_.GetSafeHwnd() || header->code != NM_DBLCLK)
        return false;
    ShowFileContents(RowUnderMouse());
    result = TRUE;
    return true;
}

void CDetails::OnOK() {
    const bool hasHeader = list_.Header().GetSafeHwnd() != nullptr;
    for (size_t index = 0; index < entries_.size(); ++index)
        entries_[index].sendFlag = hasHeader ? list_.GetCheckbox(static_cast<int>(index), kSendColumn) : -1;
    EndDialog(IDOK);
}
