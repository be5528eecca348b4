/*
 * Adds check boxes to a report-view list by keeping their states in checks_, beside the rows and
 * columns that the list control itself holds. The insert methods update both, so a row or column
 * has to be added through them for the indexes to agree. Mouse presses are hit-tested against the
 * box, change checks_ and invalidate the cell; custom draw then paints the box from the same
 * state. The header image is a summary of a column, refreshed after a click on a box and used as
 * the switch when the header itself is clicked.
 */
#include "report/XListCtrl.h"

#include <commctrl.h>

#include "report/ReportMessages.h"

namespace {

constexpr int kCheckboxSize = 13;
constexpr int kCheckboxLeft = 4;
// Pixels between the header's bottom edge and the empty-list text.
constexpr int kEmptyTextGap = 10;
const wchar_t kEmptyText[] = L"There are no items to show in this view.";

}  // namespace

void CXListCtrl::OnAttached() {
    // The header is a child window that the list creates, so it can be subclassed only once the
    // list exists.
    header_.SubclassWindow(reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0)));
}

int CXListCtrl::InsertColumn(int column, const std::wstring& title, int format, int width) {
    LVCOLUMNW item = {};
    item.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    item.fmt = format;
    item.cx = width;
    item.pszText = const_cast<wchar_t*>(title.c_str());
    item.iSubItem = column;
    const int index = static_cast<int>(SendMessageW(hwnd_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                                                    reinterpret_cast<LPARAM>(&item)));
    if (index < 0)
        return index;
    ++columnCount_;
    // The column goes in at the index the control reports, not the one requested. Existing rows
    // get a cell without a box there, which keeps their length equal to columnCount_.
    for (std::vector<int>& row : checks_)
        row.insert(row.begin() + index, -1);
    return index;
}

int CXListCtrl::InsertItem(int row, const std::wstring& text) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    const int index =
        static_cast<int>(SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // The control may place the row elsewhere than asked, in a sorted list for example, so the
    // returned index is used. An index beyond the end of checks_ cannot be matched to a state row
    // and is reported as -1.
    if (index < 0 || static_cast<size_t>(index) > checks_.size())
        return -1;
    checks_.insert(checks_.begin() + index, std::vector<int>(static_cast<size_t>(columnCount_), -1));
    return index;
}

bool CXListCtrl::SetItemText(int row, int column, const std::wstring& text) {
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    return SendMessageW(hwnd_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
}

int CXListCtrl::GetItemCount() const {
    return static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
}

bool CXListCtrl::SetCheckbox(int row, int column, int state) {
    // The list's hit test yields -1 for a miss, so negative indexes are ordinary input here and
    // are refused before they are used as subscripts.
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= checks_.size() || column >= columnCount_)
        return false;
    // Stores just three values: -5 becomes -1, 0 stays 0 and 7 becomes 1.
    checks_[static_cast<size_t>(row)][static_cast<size_t>(column)] = state < 0 ? -1 : (state != 0 ? 1 : 0);
    RECT cell;
    if (GetCellRect(row, column, cell))
        InvalidateRect(hwnd_, &cell, FALSE);
    return true;
}

int CXListCtrl::GetCheckbox(int row, int column) const {
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= checks_.size() || column >= columnCount_)
        return -1;
    return checks_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void CXListCtrl::UpdateHeaderCheck(int column) {
    // An empty list counts as unchecked. A cell without a box also keeps the column from being
    // fully checked, since its state is -1 and not 1.
    bool allChecked = !checks_.empty();
    for (size_t row = 0; row < checks_.size(); ++row)
        if (GetCheckbox(static_cast<int>(row), column) != 1)
            allChecked = false;
    header_.SetItemImage(column, allChecked ? CXHeaderCtrl::kChecked : CXHeaderCtrl::kUnchecked);
}

bool CXListCtrl::GetCellRect(int row, int column, RECT& cell) const {
    RECT bounds = {};
    // The message takes the kind of rectangle wanted in the left field and overwrites the
    // structure with the result.
    bounds.left = LVIR_BOUNDS;
    if (!SendMessageW(hwnd_, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds)))
        return false;
    if (column == 0) {
        // The first column's item rectangle spans the whole row.
        cell = bounds;
        // Cuts the row down to the column: a row starting at 0 with a first column 120 wide gives
        // right = 120.
        cell.right = bounds.left + static_cast<int>(SendMessageW(hwnd_, LVM_GETCOLUMNWIDTH, 0, 0));
        return true;
    }
    cell = {};
    // On input, top carries the subitem index and left the kind of rectangle; both are replaced by
    // coordinates.
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    return SendMessageW(hwnd_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)) != 0;
}

RECT CXListCtrl::CheckboxRect(const RECT& cell) {
    RECT box;
    box.left = cell.left + kCheckboxLeft;
    // Centres the box vertically: for a cell from 20 to 38, (18 - 13) / 2 = 2, so the box runs
    // from 22 to 35.
    box.top = cell.top + (cell.bottom - cell.top - kCheckboxSize) / 2;
    box.right = box.left + kCheckboxSize;
    box.bottom = box.top + kCheckboxSize;
    return box;
}

void CXListCtrl::OnClick(POINT point) {
    LVHITTESTINFO hit = {};
    hit.pt = point;
    SendMessageW(hwnd_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    const int row = hit.iItem;
    const int column = hit.iSubItem;
    const int state = GetCheckbox(row, column);
    // The caller has checked that the cell has a box; without that check a state of -1 would turn
    // into 1 here.
    SetCheckbox(row, column, state == 1 ? 0 : 1);
    // The parent is told after the flip, so GetCheckbox gives it the new state. The header is
    // updated after the parent returns and so takes in changes its handler made to the column.
    SendMessageW(GetParent(hwnd_), XListCtrlCheckboxClickedMessage(), static_cast<WPARAM>(row),
                 static_cast<LPARAM>(column));
    UpdateHeaderCheck(column);
}

void CXListCtrl::OnHeaderClick(int column) {
    const int image = header_.GetItemImage(column);
    // A header without a check image is an ordinary title, and a click on it changes nothing.
    if (image != CXHeaderCtrl::kUnchecked && image != CXHeaderCtrl::kChecked)
        return;
    const int state = image == CXHeaderCtrl::kUnchecked ? 1 : 0;
    for (size_t row = 0; row < checks_.size(); ++row)
        if (GetCheckbox(static_cast<int>(row), column) >= 0)
            SetCheckbox(static_cast<int>(row), column, state);
    header_.SetItemImage(column, state == 1 ? CXHeaderCtrl::kChecked : CXHeaderCtrl::kUnchecked);
}

void CXListCtrl::DrawCheckCell(HDC dc, int row, int column, bool selected) {
    RECT cell;
    if (!GetCellRect(row, column, cell))
        return;
    const bool focused = GetFocus() == hwnd_;
    // A selected row is drawn in the highlight colour while the list has the focus and in button
    // grey when it has not.
    const int background = selected ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW;
    FillRect(dc, &cell, GetSysColorBrush(background));
    RECT box = CheckboxRect(cell);
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (GetCheckbox(row, column) == 1)
        state |= DFCS_CHECKED;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
}

LRESULT CXListCtrl::OnCustomDraw(NMLVCUSTOMDRAW* draw) {
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Custom draw goes deeper only on request: this return value asks for item notifications,
        // and the next one for subitem notifications, where the cells are drawn.
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        if (GetCheckbox(row, draw->iSubItem) < 0)
            return CDRF_DODEFAULT;
        const bool selected =
            (SendMessageW(hwnd_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        DrawCheckCell(draw->nmcd.hdc, row, draw->iSubItem, selected);
        // The cell is fully painted, so the control must not draw its own text over the box.
        return CDRF_SKIPDEFAULT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

bool CXListCtrl::OnReflectedNotify(NMHDR* header, LRESULT& result) {
    if (header->code != NM_CUSTOMDRAW)
        return false;
    result = OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    return true;
}

void CXListCtrl::PaintEmptyText() {
    RECT client;
    GetClientRect(hwnd_, &client);
    // Without a visible header the rectangle stays zero and the text starts at 10; with a header
    // ending at 24 it starts at 34.
    RECT headerRect = {};
    if (header_.GetSafeHwnd() != nullptr && IsWindowVisible(header_.GetSafeHwnd())) {
        GetWindowRect(header_.GetSafeHwnd(), &headerRect);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&headerRect), 2);
    }
    RECT text = client;
    text.top = headerRect.bottom + kEmptyTextGap;
    HDC dc = GetDC(hwnd_);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, kEmptyText, -1, &text, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd_, dc);
}

LRESULT CXListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The coordinates are signed, so the cast to short keeps a negative position negative.
        const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        LVHITTESTINFO hit = {};
        hit.pt = point;
        SendMessageW(hwnd_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        RECT cell;
        if (hit.iItem >= 0 && GetCheckbox(hit.iItem, hit.iSubItem) >= 0 &&
            GetCellRect(hit.iItem, hit.iSubItem, cell)) {
            RECT box = CheckboxRect(cell);
            // Two extra pixels on each side make the 13-pixel box a 17-pixel target.
            InflateRect(&box, 2, 2);
            if (PtInRect(&box, point)) {
                OnClick(point);
                // The default handler is skipped, so a click on the box does not change the
                // selection. Double-clicks share this path because the second of two quick presses
                // arrives as one and has to flip the box too.
                return 0;
            }
        }
        break;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        // The header sends its notifications to its parent, which is this list. The message still
        // goes on to the default handler afterwards.
        if (header->hwndFrom == header_.GetSafeHwnd() &&
            (header->code == HDN_ITEMCLICKW || header->code == HDN_ITEMCLICKA))
            OnHeaderClick(reinterpret_cast<const NMHEADERW*>(lParam)->iItem);
        break;
    }
    case WM_PAINT: {
        // The list paints first; the text is then drawn on top through a separate DC, as the
        // default handler has already finished the paint cycle.
        const LRESULT result = Default(message, wParam, lParam);
        if (GetItemCount() == 0)
            PaintEmptyText();
        return result;
    }
    default:
        break;
    }
    return Default(message, wParam, lParam);
}
