/*
 * Drives the two report dialogs, CDetails and CDlg, as live windows and checks what a user would
 * see in them. The fixture writes files to a temporary folder and lists two of them, a text file
 * as row 0 and a binary file as row 1. A test creates a dialog without a parent, sends it clicks,
 * keys or commands, and reads back window text, check boxes and header images. SendMessageW
 * returns only after the message is handled, so no message loop is needed. Checks pass between
 * dialogs through the fixture's entry list.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "report/Details.h"
#include "report/Dlg.h"
#include "report/FileContents.h"
#include "report/ReportResource.h"
#include "tests/support/TestSupport.h"

namespace {

// The buffer has one character more than the text because GetWindowTextW also writes a terminating
// null. The resize drops it again, so the result compares equal to a plain literal, and an empty
// window gives an empty string.
std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// The row travels in wParam and the column in iSubItem. Text longer than 255 characters comes back
// cut, as the buffer must also hold the terminator.
std::wstring ItemText(HWND list, int row, int column) {
    wchar_t text[256] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Packs client coordinates as mouse messages carry them, x in the low word and y in the high word.
LPARAM Point(int x, int y) {
    return MAKELPARAM(x, y);
}

// Clicks in the middle of a row's "Send" box.
void ClickSendBox(CXListCtrl& list, int row) {
    RECT cell;
    // A failed ASSERT leaves only this helper; the calling test goes on without the click.
    ASSERT_TRUE(list.GetCellRect(row, 0, cell));
    const RECT box = CXListCtrl::CheckboxRect(cell);
    const LPARAM at = Point((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    SendMessageW(list.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list.GetSafeHwnd(), WM_LBUTTONUP, 0, at);
}

// The item rectangle and the mouse messages both use the header's own client coordinates, so
// nothing is converted. The middle of the item keeps clear of the dividers, where a press would
// start a resize instead of a click.
void ClickHeader(CXListCtrl& list, int column) {
    const HWND header = list.Header().GetSafeHwnd();
    RECT item;
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    const LPARAM at = Point((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
}

class ReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the list view and header window classes, which must exist before a dialog
        // containing them can be created.
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        WriteWholeFile(dir_.path() / "log.log", std::string(3, '\0') + std::string(197, 'L'));
        text_ = "";
        for (int i = 0; i < 5; ++i)
            text_ += "[INFO] Converting volume X: step " + std::to_string(i) + "\r\n";
        WriteWholeFile(dir_.path() / "notes.txt", text_);
        std::string binary;
        // Sixteen bytes, F0 to FF, fill exactly one row of the hex dump.
        for (int i = 0; i < 16; ++i)
            binary += static_cast<char>(0xF0 + i);
        WriteWholeFile(dir_.path() / "dump0.dmp", binary);
        for (const char* name : {"notes.txt", "dump0.dmp"}) {
            // sendFlag keeps its default, which the tests below rely on to mean checked.
            ReportFileEntry entry;
            entry.path = dir_.path().wstring() + L"\\" + std::wstring(name, name + strlen(name));
            entry.description = name[0] == 'n' ? L"log file" : L"crash dump file";
            entry.type = L"DMP File";
            entry.sizeText = L"1 KB ";
            entries_.push_back(entry);
        }
    }

    TempDir dir_;
    std::string text_;
    // CDetails puts the kept checks back into this list, so the list has to outlive every dialog
    // built on it.
    ReportFileList entries_;
};

TEST_F(ReportDialogTest, ListsTheEntriesWithCheckedSendBoxes) {
    CDetails details(entries_);
    ASSERT_NE(details.Create(nullptr), nullptr);
    const HWND list = details.List().GetSafeHwnd();
    ASSERT_EQ(details.List().GetItemCount(), 2);
    EXPECT_EQ(ItemText(list, 0, 1), L"notes.txt");
    EXPECT_EQ(ItemText(list, 0, 2), L"log file");
    EXPECT_EQ(ItemText(list, 1, 1), L"dump0.dmp");
    EXPECT_EQ(ItemText(list, 1, 4), L"1 KB ");
    // GetCheckbox takes row, then column, and answers 1 for checked, 0 for unchecked and -1 for a
    // cell without a box.
    EXPECT_EQ(details.List().GetCheckbox(0, 0), 1);
    EXPECT_EQ(details.List().GetCheckbox(0, 1), -1) << "only the Send column has boxes";
    EXPECT_EQ(details.List().Header().GetItemImage(0), CXHeaderCtrl::kChecked);
    EXPECT_EQ(details.List().Header().GetItemImage(1), CXHeaderCtrl::kNoImage);
    EXPECT_EQ(WindowText(GetDlgItem(details.GetSafeHwnd(), IDC_CONTENTS_BANNER)),
              L"    Please uncheck any files you do not wish to send.");

    // Column widths: 9, 18, 17 and 12 sixty-fourths of the width less 2.
    RECT window;
    GetWindowRect(list, &window);
    // Each share is cut to a whole pixel and the last column takes what is left, less 2 more. A
    // list 642 wide gives 640, columns of 90, 180, 170 and 120, and a last one of 640 - 560 - 2 =
    // 78.
    const int width = window.right - window.left - 2;
    const int expected[] = {width * 9 / 64, width * 18 / 64, width * 17 / 64, width * 12 / 64};
    int sum = 0;
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0), expected[column]) << column;
        sum += expected[column];
    }
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 4, 0), width - sum - 2);
}

// The Send header mirrors the rows: it shows the checked image only while every row is checked, so
// one unchecked row out of two is enough to clear it.
TEST_F(ReportDialogTest, BoxesAndTheSendHeaderFollowClicks) {
    CDetails details(entries_);
    ASSERT_NE(details.Create(nullptr), nullptr);
    CXListCtrl& list = details.List();

    ClickSendBox(list, 1);
    EXPECT_EQ(list.GetCheckbox(0, 0), 1);
    EXPECT_EQ(list.GetCheckbox(1, 0), 0);
    EXPECT_EQ(list.Header().GetItemImage(0), CXHeaderCtrl::kUnchecked);

    ClickHeader(list, 0);  // unchecked header: check every row
    EXPECT_EQ(list.GetCheckbox(0, 0), 1);
    EXPECT_EQ(list.GetCheckbox(1, 0), 1);
    EXPECT_EQ(list.Header().GetItemImage(0), CXHeaderCtrl::kChecked);

    ClickHeader(list, 0);  // all checked: uncheck every row
    EXPECT_EQ(list.GetCheckbox(0, 0), 0);
    EXPECT_EQ(list.GetCheckbox(1, 0), 0);
    EXPECT_EQ(list.Header().GetItemImage(0), CXHeaderCtrl::kUnchecked);

    ClickHeader(list, 1);  // a header without a check image does nothing
    EXPECT_EQ(list.GetCheckbox(0, 0), 0);

    // Both rows are unchecked at this point. Checking them one at a time must bring the header
    // back without a click on the header itself.
    ClickSendBox(list, 0);
    ClickSendBox(list, 1);
    EXPECT_EQ(list.Header().GetItemImage(0), CXHeaderCtrl::kChecked);
}

// Each block destroys its dialog before the flags are read or the next dialog opens, so what
// carries over can only have come through entries_.
TEST_F(ReportDialogTest, CloseKeepsTheChecksEscapeDiscardsThem) {
    {
        CDetails details(entries_);
        ASSERT_NE(details.Create(nullptr), nullptr);
        ClickSendBox(details.List(), 0);
        // IDCANCEL is the command the dialog manager sends for Escape. The click cleared the box
        // on screen, but the entry must still hold 1 afterwards.
        SendMessageW(details.GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_EQ(entries_[0].sendFlag, 1);
    {
        CDetails details(entries_);
        ASSERT_NE(details.Create(nullptr), nullptr);
        ClickSendBox(details.List(), 0);
        SendMessageW(details.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(entries_[0].sendFlag, 0);
    EXPECT_EQ(entries_[1].sendFlag, 1);
    {
        CDetails details(entries_);
        ASSERT_NE(details.Create(nullptr), nullptr);
        EXPECT_EQ(details.List().GetCheckbox(0, 0), 0) << "reopened with the kept flag";
        // The header image has to be worked out from the flags when the dialog opens, not just
        // after clicks.
        EXPECT_EQ(details.List().Header().GetItemImage(0), CXHeaderCtrl::kUnchecked);
    }
}

TEST_F(ReportDialogTest, ShowsTextOrAppendsHexDumps) {
    CDetails details(entries_);
    ASSERT_NE(details.Create(nullptr), nullptr);
    const HWND box = GetDlgItem(details.GetSafeHwnd(), IDC_CONTENTS_TEXT);
    const HWND name = GetDlgItem(details.GetSafeHwnd(), IDC_CONTENTS_NAME);

    details.ShowFileContents(1);
    // Bytes are grouped into little-endian 32-bit words, so F0 F1 F2 F3 reads f3f2f1f0. The 16
    // bytes fill the first row exactly, and the dump still ends with a second row of zeros and a
    // blank line.
    const std::wstring dump =
        L"0x00000000: f3f2f1f0 f7f6f5f4 fbfaf9f8 fffefdfc ................\r\n"
        L"0x00000010: 00000000 00000000 00000000 00000000 ................\r\n"
        L"\r\n";
    EXPECT_EQ(WindowText(box), dump);
    EXPECT_EQ(WindowText(name), L"dump0.dmp");
    EXPECT_EQ(WindowText(GetDlgItem(details.GetSafeHwnd(), IDC_CONTENTS_DESCRIPTION)), L"crash dump file");

    details.ShowFileContents(1);
    EXPECT_EQ(WindowText(box), dump + dump) << "a second dump is appended";

    details.ShowFileContents(0);
    EXPECT_EQ(WindowText(box), std::wstring(text_.begin(), text_.end())) << "text replaces the contents";
    EXPECT_EQ(WindowText(name), L"notes.txt");

    // No row matches -1, so the contents shown before stay in the box.
    details.ShowFileContents(-1);
    EXPECT_EQ(WindowText(name), L"") << "a miss clears the name only";
    EXPECT_EQ(WindowText(box), std::wstring(text_.begin(), text_.end()));
}

TEST_F(ReportDialogTest, TheContentsBoxTakesNoTyping) {
    CDetails details(entries_);
    ASSERT_NE(details.Create(nullptr), nullptr);
    const HWND box = GetDlgItem(details.GetSafeHwnd(), IDC_CONTENTS_TEXT);
    details.ShowFileContents(0);
    const std::wstring before = WindowText(box);
    // With five characters selected, a key that got through would replace or delete them and show
    // up in the comparison. WM_CHAR is sent separately because a WM_KEYDOWN sent directly is not
    // translated into one.
    SendMessageW(box, EM_SETSEL, 0, 5);
    SendMessageW(box, WM_KEYDOWN, 'X', 0);
    SendMessageW(box, WM_CHAR, 'X', 0);
    SendMessageW(box, WM_KEYDOWN, VK_DELETE, 0);
    SendMessageW(box, WM_CHAR, VK_BACK, 0);
    SendMessageW(box, WM_CHAR, VK_TAB, 0);
    SendMessageW(box, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(box), before);

    // Movement and function keys pass, and C passes only with Control, as copy. Control+V and the
    // keys that would edit the text are held back.
    const struct {
        WPARAM key;
        bool control;
        bool through;
    } kKeys[] = {{VK_LEFT, false, true},   {VK_NEXT, false, true},   {VK_INSERT, false, true},
                 {VK_F5, false, true},     {'C', true, true},        {'C', false, false},
                 {'V', true, false},       {VK_DELETE, false, false}, {VK_BACK, false, false},
                 {VK_SPACE, false, false}, {'0', false, false}};
    for (const auto& k : kKeys)
        EXPECT_EQ(CROEdit::LetsKeyThrough(k.key, k.control), k.through) << k.key;
}

TEST_F(ReportDialogTest, ReportDialogNamesTheProductFromTheVersionResource) {
    CDlg dialog;
    ASSERT_NE(dialog.Create(nullptr), nullptr);
    // The name must match the product name in the test program's own version resource.
    EXPECT_EQ(WindowText(dialog.GetSafeHwnd()), L"Report Test Product");
    EXPECT_EQ(WindowText(GetDlgItem(dialog.GetSafeHwnd(), IDC_REPORT_BANNER)),
              L"Report Test Product has encountered a problem and needs to close.  We are sorry for the "
              L"inconvenience.");
    // 131072 is 128 * 1024 characters, well above the 32,767 an edit control allows by default, so
    // the dialog has to raise the limit itself.
    EXPECT_EQ(SendDlgItemMessageW(dialog.GetSafeHwnd(), IDC_REPORT_DESCRIPTION, EM_GETLIMITTEXT, 0, 0), 131072);
}

}  // namespace
